// Type declarations for vornik-sourcemap/remapping as an ES module: the
// function is the default export; the types are those of remapping.d.ts.
import remapping = require('./remapping.js');

export type SourceMapSegment = remapping.SourceMapSegment;
export type EncodedSourceMap = remapping.EncodedSourceMap;
export type DecodedSourceMap = remapping.DecodedSourceMap;
export type SourceMapInput = remapping.SourceMapInput;
export type LoaderContext = remapping.LoaderContext;
export type SourceMapLoader = remapping.SourceMapLoader;
export type Options = remapping.Options;
export type SourceMap = remapping.SourceMap;

export default remapping;
