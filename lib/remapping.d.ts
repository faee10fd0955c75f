// Type declarations for vornik-sourcemap/remapping, a drop-in for
// @jridgewell/remapping 2.3: the same call, the same result.

/**
 * Traces every segment of the final output's map (the first of an array, whose
 * other maps each describe the output of the next one) through the maps that
 * `loader` gives for its sources, at any depth, to the original sources.
 * `options` may also be a boolean: excludeContent.
 */
declare function remapping(
  input: remapping.SourceMapInput | remapping.SourceMapInput[],
  loader: remapping.SourceMapLoader,
  options?: boolean | remapping.Options,
): remapping.SourceMap;

declare namespace remapping {
  /** A decoded segment: [column] or [column, source, line, column] or with a name index last. */
  export type SourceMapSegment =
    | [number]
    | [number, number, number, number]
    | [number, number, number, number, number];

  /** A map with its mappings as a Base64 VLQ text. */
  export interface EncodedSourceMap {
    version: 3;
    file?: string | null;
    names?: string[];
    sourceRoot?: string;
    sources: (string | null)[];
    sourcesContent?: (string | null)[];
    mappings: string;
    ignoreList?: number[];
    x_google_ignoreList?: number[];
  }

  /** A map with its mappings as arrays: per generated line, its segments. */
  export interface DecodedSourceMap extends Omit<EncodedSourceMap, 'mappings'> {
    mappings: SourceMapSegment[][];
  }

  /** One map: its JSON text, or the object, encoded or decoded. */
  export type SourceMapInput = string | EncodedSourceMap | DecodedSourceMap;

  /** What the loader is told about a source, and may change. */
  export interface LoaderContext {
    /** The path of the source whose map names this one; '' for the sources of the maps given. */
    readonly importer: string;
    /** 1 for the sources of the maps given, the importer's depth + 1 below. */
    readonly depth: number;
    /** Where the source is: set it to move the source, or the folder its map's sources resolve against. */
    source: string;
    /** Set it to give the content of an original source (null: none). */
    content: string | null | undefined;
    /** Set it to list an original source in `ignoreList`, or to leave it out. */
    ignore: boolean | undefined;
  }

  /** Gives the map of a source that is itself an output, or nothing for an original source. */
  export type SourceMapLoader = (file: string, ctx: LoaderContext) => SourceMapInput | null | undefined | void;

  export interface Options {
    /** Leaves `sourcesContent` out of the result. */
    excludeContent?: boolean;
    /** Gives `mappings` as arrays of segments instead of a VLQ text. */
    decodedMappings?: boolean;
  }

  /** The result: remapping's fields, in remapping's order. */
  export class SourceMap {
    version: 3;
    file?: string | null;
    mappings: EncodedSourceMap['mappings'] | DecodedSourceMap['mappings'];
    names: string[];
    ignoreList: number[] | undefined;
    sourceRoot?: string;
    sources: (string | null)[];
    sourcesContent?: (string | null)[];
    protected constructor();
    /** The map as JSON. */
    toString(): string;
  }
}

export = remapping;
