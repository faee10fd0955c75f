// The types of vornik-sourcemap/remapping for ES modules.
export { default } from 'vornik-sourcemap/remapping';
export type {
  SourceMapSegment, EncodedSourceMap, DecodedSourceMap, SourceMapInput, LoaderContext, SourceMapLoader, Options, SourceMap,
} from 'vornik-sourcemap/remapping';
