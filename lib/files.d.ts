// Type declarations for vornik-sourcemap/files.
import type { AsyncMergeOptions, MergeOptions, SourceMap, SourceMapError } from '../index';

/** What mergeFromFile takes: mergeMaps's options but `load`, and what it reads. */
export interface FileMergeOptions extends Omit<MergeOptions, 'load'> {
  /**
   * The folder that the files a map or generated file names must lie in, by
   * their real path: by default the nearest folder at or above `file` that
   * holds a `package.json` or `.git`, else the working folder (or the folder
   * of `file`, when the working folder does not hold it). `file` itself may
   * lie anywhere.
   */
  root?: string;
  /** The largest file read, in bytes: 2^30 (1 GB) by default. */
  maxFileSize?: number;
  /**
   * The folder that each URL prefix of a bundler's sources stands for, against
   * the working folder: `{ 'webpack://app/': '.', '/@fs/': '/' }`. A source
   * (or `sourceRoot`) that starts with a prefix is looked for in its folder
   * (the longest prefix that fits); the merged map keeps the URL.
   */
  sourcePrefix?: Record<string, string>;
}

/**
 * Merges the maps of the generated file at `file`, as the command line's
 * `chain` finds them: the file's map (its last `sourceMappingURL` comment, or
 * `<file>.map` beside it), then the map of that map's source when it is a
 * generated file with a map, and so on; then every source below the chain
 * that has a map on disk, at any depth, merged in its place (`load`). The
 * merged map names its sources relative to the folder of the file's map,
 * wherever the maps of the chain lie. Only
 * regular files inside `root`, of at most `maxFileSize` bytes, are read.
 * A file or map that cannot be found, read or parsed, or that the rules
 * refuse, throws a `FileError` naming it; a failed merge throws a
 * `FileMergeError`.
 */
export declare function mergeFromFile(file: string, options?: FileMergeOptions | null): SourceMap;

/** What mergeFromFileAsync takes: mergeFromFile's options and mergeMapsAsync's `signal`. */
export interface AsyncFileMergeOptions extends FileMergeOptions {
  /** Checked before the files are read and before the merge, and handed to mergeMapsAsync. */
  signal?: AsyncMergeOptions['signal'];
}

/**
 * mergeFromFile as a promise: every file read with fs's asynchronous calls
 * under the same rules, the maps of each level of the tree together, and the
 * merge by mergeMapsAsync. Resolves to what mergeFromFile returns; rejects with what
 * it throws, or a SourceMapAbortError when `signal` aborts.
 */
export declare function mergeFromFileAsync(file: string, options?: AsyncFileMergeOptions | null): Promise<SourceMap>;

/** A file that mergeFromFile cannot read or follow: a plain Error whose message starts with the file. */
export interface FileError extends Error {
  /** The path of the file at fault, where there is one. */
  file?: string;
}

/** A failed merge of mergeFromFile: the add-on's error, with the map at fault. */
export interface FileMergeError extends SourceMapError {
  /** The path of the map at fault (or its label, for a `data:` URL), when one map caused the failure. */
  file?: string;
}
