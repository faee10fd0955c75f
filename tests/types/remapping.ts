// The declarations of vornik-sourcemap/remapping (lib/remapping.d.ts) as a
// user's TypeScript takes them, with remapping's call as build tools make it.
import remapping = require('../../lib/remapping');

const encoded: remapping.EncodedSourceMap = { version: 3, sources: ['a.ts'], names: [], mappings: 'AAAA' };
const decoded: remapping.DecodedSourceMap = { version: 3, sources: [null], mappings: [[[0], [1, 0, 0, 0, 0]]] };
const loader: remapping.SourceMapLoader = (file, ctx) => {
  const depth: number = ctx.depth;
  const importer: string = ctx.importer;
  ctx.source = file.replace(/\.js$/, '.ts');
  ctx.content = null;
  ctx.ignore = depth > 1 && importer !== '';
  return file === 'b.js' ? encoded : null;
};
const result: remapping.SourceMap = remapping([decoded, JSON.stringify(encoded)], loader, { decodedMappings: true });
const text: string = result.toString();
const names: string[] = result.names;
const excluded: remapping.SourceMap = remapping(encoded, () => undefined, true);
console.log(text, names, excluded.sourcesContent, excluded.ignoreList?.length);

// @ts-expect-error: the loader is no optional argument
remapping(encoded);
// @ts-expect-error: the importer is the loader's to read, not to set
remapping(encoded, (_file, ctx) => { ctx.importer = 'x'; });
// @ts-expect-error: a segment has 1, 4 or 5 fields
remapping({ ...decoded, mappings: [[[0, 1]]] }, () => null);
// @ts-expect-error: options are checked by name
remapping(encoded, () => null, { excludeContents: true });
