// vornik-sourcemap/remapping for ES modules (lib/remapping.d.mts): the
// function is the default export, with the types of the CommonJS form.
import remapping, { type SourceMap, type SourceMapInput } from '../../lib/remapping.mjs';

const input: SourceMapInput = '{"version":3,"sources":["a.ts"],"names":[],"mappings":"AAAA"}';
const result: SourceMap = remapping([input], () => null);
console.log(result.toString());

// @ts-expect-error: the result's mappings are no number
const wrong: number = result.mappings;
console.log(wrong);
