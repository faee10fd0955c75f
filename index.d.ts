// Type declarations for vornik-sourcemap.

declare const sourceMapExternal: unique symbol;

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
   * map of the first (last element). Throws an Error with a `code` on failure.
   */
  static mergeMaps(maps: readonly string[]): SourceMap;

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
}
