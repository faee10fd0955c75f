// Type declarations for vornik-sourcemap.
/// <reference types="node" />

declare const sourceMapExternal: unique symbol;

/**
 * What mergeMaps can do beyond the plain merge. Every option is off when
 * absent or `undefined`; any other key, or a value of another type, is refused
 * with an `InvalidArg` error that names it.
 */
export interface MergeOptions {
  /** A segment keeps the name its own (later) map gives it where the earlier map gives it none. */
  keepNames?: boolean;
  /** `sources` (with their `sourcesContent`) and `names` keep only the entries some segment refers to. */
  dropUnreferenced?: boolean;
  /** Reads each input's `ignoreList` (or `x_google_ignoreList`), carries it down the chain and writes it last. */
  ignoreList?: boolean;
  /** The document's `file`, instead of `null`. */
  file?: string;
  /** Each input's `sourceRoot` is joined to its sources as ECMA-426 joins them (a "/" between), before any other path rule. */
  sourceRoot?: boolean;
  /**
   * Sources are stored as the maps give them: an absolute path keeps its "/", a URL its scheme and host (its "." and ".."
   * resolved as in a URL), and a tree's sources are resolved against a URL importer as URLs; relative paths are
   * normalised as without it.
   */
  keepPaths?: boolean;
  /**
   * `sourcesContent` has one entry per source, `null` where no map gives a content (a `null` content then leaves one
   * that another map gives), and a `null` source stays `null`.
   */
  nullContents?: boolean;
  /**
   * `true` carries the `debugId` of element 0's map (the final output's) into the document; a UUID
   * (8-4-4-4-12 hexadecimal digits) is written as the document's `debugId`. Written after `file`.
   */
  debugId?: boolean | string;
  /**
   * Reads each input's `rangeMappings` (ECMA-426's range mappings proposal): a range segment's positions are followed
   * through the chain, and the segments of the result that are ranges are written in `rangeMappings`.
   */
  rangeMappings?: boolean;
  /** Called with each warning of the merge, synchronously before mergeMaps returns (between the steps of mergeMapsAsync). */
  onWarning?: (warning: MergeWarning) => void;
  /** The first warning throws a `GenericFailure` (with the warning as `error.warning`) instead. */
  strict?: boolean;
  /**
   * Merges a tree: after the chain, each source of the result, then each
   * source of every map this returns, is offered once (breadth first, on the
   * calling thread, before the native work), and each map given is merged in
   * place of its source. Returns the JSON text of the source's map, or
   * `null`/`undefined` when it has none; what it throws propagates as it is.
   * Paths that name one file once percent-decoded and normalised are one
   * source, offered once.
   * The warnings SeveralSources and WrongOrder look at the chain of `maps`
   * only; StaleIgnoreList and LargePosition at the loaded maps too.
   */
  load?: (source: string, context: LoadContext) => string | null | undefined;
  /**
   * With `load`, the most maps a path from the chain's result down may go
   * through (a source of the chain's result has its map 1 deep): a deeper
   * map throws a `GenericFailure` naming its source as `error.source`. A
   * whole number from 1 up; 256 by default.
   */
  maxDepth?: number;
  /**
   * With `load`, the most maps `load` may give one tree: one more throws a
   * `GenericFailure` naming its source as `error.source`. A whole number from
   * 1 up; 100,000 by default.
   */
  maxMaps?: number;
}

/**
 * What mergeMapsAsync takes: mergeMaps's options, with a `load` that may
 * return a promise, and a `signal`.
 */
export interface AsyncMergeOptions extends Omit<MergeOptions, 'load'> {
  /**
   * As mergeMaps's `load`, which may also return a promise of the text (or
   * of `null`/`undefined`). The sources of one level of the tree are offered
   * together, up to 16 of their promises pending at once, in the order
   * mergeMaps offers them; the first failure in that order (a throw, a
   * rejection, a value that is no text) rejects the merge with it, and no
   * further source is offered.
   */
  load?: (source: string, context: LoadContext) => string | null | undefined | PromiseLike<string | null | undefined>;
  /**
   * Aborting it ends the merge: the work under way stops at its next piece,
   * what the merge holds is freed, and the promise rejects with an
   * `AbortError` (`code` "ABORT_ERR", the signal's reason as `cause`). An
   * abort after the promise settled changes nothing.
   */
  signal?: AbortSignal;
}

/** The Error mergeMapsAsync rejects with when its signal aborts, as Node.js's own APIs do. */
export interface SourceMapAbortError extends Error {
  name: 'AbortError';
  code: 'ABORT_ERR';
  message: 'The operation was aborted';
  /** The signal's reason. */
  cause: unknown;
}

/** What `load` is told about a source besides its path. */
export interface LoadContext {
  /**
   * The path of the source whose map named this one, or `null` for a source
   * of the chain's result. A loaded map's sources are resolved against the
   * folder of this path, in the form the document stores them.
   */
  importer: string | null;
  /** 0 for a source of the chain's result, the importer's depth + 1 below. */
  depth: number;
}

/** A likely mistake in the maps given, as onWarning receives it and `strict` throws it. */
export type MergeWarning =
  | {
    /** An input before the last lists more than one source: it is looked up in the next map whatever source a segment names. */
    code: 'SeveralSources';
    /** The 0-based index of that input. */
    input: number;
    message: string;
  }
  | {
    /**
     * The maps are likely in the wrong order: some input has segments with an original position and the result has
     * none; or input 0 lists several sources, fewer than half of its segments keep an original position, and input 1
     * fits before it rather than after it.
     */
    code: 'WrongOrder';
    input?: undefined;
    message: string;
  }
  | {
    /**
     * A column or line of the result is 2^31 or more (a column offset, an
     * index-map section's offset): other readers decode its VLQ as another
     * number. Told once, for the first such segment.
     */
    code: 'LargePosition';
    /** The input the value comes from (0 for a generated column; the last input for an original position); undefined in a tree. */
    input?: number;
    /** The 0-based generated line and column of that segment in the result. */
    line: number;
    column: number;
    message: string;
  }
  | {
    /** With `ignoreList`, a map's list names an index past its sources: the entry is dropped. Told once a map. */
    code: 'StaleIgnoreList';
    /** The input whose list it is; undefined for a map that `load` gave. */
    input?: number;
    /** The source whose loaded map's list it is; undefined for an input. */
    source?: string;
    message: string;
  };

/** Why a mappings text does not decode, and where (`SourceMapError.detail`). */
export interface MappingsErrorDetail {
  reason:
    | 'NegativeValue'
    | 'ValueTooLarge'
    | 'VlqUnexpectedEnd'
    | 'VlqInvalidDigit'
    | 'VlqOverflow'
    | 'NameIndexOutOfRange'
    | 'SourceIndexOutOfRange';
  /** 0-based byte offset into the mappings text. */
  offset: number;
  /** 0-based generated line of that offset. */
  line: number;
  /** 0-based index of the section, when the text is a section's map of an index map. */
  section?: number;
}

/** An opaque handle to the map of a SourceMap object, made by `toExternalSourcemap`. */
export interface SourceMapExternal {
  readonly [sourceMapExternal]: true;
}

/**
 * A source map held natively. Objects are made only by the static factories;
 * constructing the class with `new` throws.
 */
export declare class SourceMap {
  protected constructor();

  /**
   * Merges the maps of a build chain into one. `maps` holds the JSON text of
   * each map, from the map of the last transformation (element 0) back to the
   * map of the first (last element); a map may be an index map (`sections`),
   * read as the map it flattens to. Without `options` the document is the
   * plain merge of the chain; `options` asks for more (see MergeOptions).
   * Throws a SourceMapError on failure.
   */
  static mergeMaps(maps: readonly string[], options?: MergeOptions | null): SourceMap;

  /**
   * mergeMaps without holding the event loop: the texts are copied as
   * mergeMaps copies them (a long text a part at a time, about a millisecond
   * a turn of the event loop), the reading, decoding and merging run on a
   * thread of the host's pool and the work pool, and `load` may return
   * promises. Resolves to the object mergeMaps would return (of the
   * receiver's class); rejects with the SourceMapError it would throw,
   * whatever `load` or `onWarning` threw, or a SourceMapAbortError. In the
   * WebAssembly build the merge runs on the calling thread, a step a turn.
   * The object's members (toString, toBuffer, ...) stay synchronous: they copy
   * the map that the merge made.
   */
  static mergeMapsAsync(maps: readonly string[], options?: AsyncMergeOptions | null): Promise<SourceMap>;

  /** A new, independent object holding a copy of the map behind `external`. */
  static newFromExternalSourcemap(external: SourceMapExternal): SourceMap;

  /**
   * Does nothing and returns `undefined`; it makes no `sourceMappingURL`
   * comment (write one from `toUrl()` or a file name yourself).
   */
  toComment(): undefined;

  /** An opaque handle to this object's map, for `newFromExternalSourcemap`. */
  toExternalSourcemap(): SourceMapExternal;

  /**
   * Does nothing and returns `undefined`; it makes no map object (use
   * `JSON.parse(map.toString())`).
   */
  toMap(): undefined;

  /** The map as a compact Source Map Revision 3 JSON document. */
  toString(): string;

  /** The JSON document as a `data:application/json;charset=utf-8;base64,` URL. */
  toUrl(): string;

  /**
   * The JSON document's UTF-8 bytes, in a new Buffer of its own (a Uint8Array
   * in the browser build): `Buffer.from(map.toString())` without the string.
   */
  toBuffer(): Buffer;
}

/**
 * The Node-API status names that a thrown Error's `code` can hold. In practice:
 * "InvalidArg" (not an array, an empty array, a foreign handle or receiver),
 * "StringExpected" (an element that is not a string) and "GenericFailure" (a
 * map that cannot be read or merged, or out of memory). The others come only
 * from a failing Node-API call of the host; "Unknown" is a status this module
 * does not know.
 */
export type SourceMapErrorCode =
  | 'InvalidArg'
  | 'ObjectExpected'
  | 'StringExpected'
  | 'NameExpected'
  | 'FunctionExpected'
  | 'NumberExpected'
  | 'BooleanExpected'
  | 'ArrayExpected'
  | 'GenericFailure'
  | 'Cancelled'
  | 'EscapeCalledTwice'
  | 'HandleScopeMismatch'
  | 'CallbackScopeMismatch'
  | 'QueueFull'
  | 'Closing'
  | 'BigintExpected'
  | 'DateExpected'
  | 'ArrayBufferExpected'
  | 'DetachableArraybufferExpected'
  | 'WouldDeadlock'
  | 'Unknown';

/** The Error thrown by the members: `code` names the failure. */
export interface SourceMapError extends Error {
  code: SourceMapErrorCode;
  /** The 0-based index of the element of `maps` at fault, when one input caused the failure. */
  input?: number;
  /** The path of the source whose loaded map is at fault (`load`): a map that does not read, or the first of a cycle. */
  source?: string;
  /** Why and where a malformed mappings text failed to decode. */
  detail?: MappingsErrorDetail;
  /** The warning that `strict` turned into this error. */
  warning?: MergeWarning;
}
