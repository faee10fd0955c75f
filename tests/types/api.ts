// The declarations of the package (index.d.ts) and of vornik-sourcemap/files
// (lib/files.d.ts) as a user's TypeScript takes them: what must compile
// compiles, and what must not is marked @ts-expect-error, which fails the
// check when it compiles after all. `npm run check` runs `tsc -p tests/types`.
import {
  SourceMap, type AsyncMergeOptions, type MergeOptions, type MergeWarning, type SourceMapAbortError, type SourceMapError,
  type SourceMapExternal,
} from '../../index';
import {
  mergeFromFile, mergeFromFileAsync, type AsyncFileMergeOptions, type FileError, type FileMergeError, type FileMergeOptions,
} from '../../lib/files';

const warnings: MergeWarning[] = [];
const options: MergeOptions = {
  keepNames: true,
  dropUnreferenced: false,
  ignoreList: true,
  file: 'app.js',
  strict: false,
  onWarning: (warning) => {
    if (warning.code === 'SeveralSources') warnings.push({ ...warning, input: warning.input + 0 });
    else warnings.push(warning);
  },
  load: (source: string, { importer, depth }) => (importer === null && depth === 0 ? `{"sources":["${source}"]}` : null),
};
const merged: SourceMap = SourceMap.mergeMaps(['{}'], options);
const text: string = merged.toString();
const url: string = merged.toUrl();
const external: SourceMapExternal = merged.toExternalSourcemap();
const copy: SourceMap = SourceMap.newFromExternalSourcemap(external);
const nothing: undefined = copy.toComment() ?? copy.toMap();
SourceMap.mergeMaps([text, url], null);

// @ts-expect-error: the maps are texts
SourceMap.mergeMaps([{}]);
// @ts-expect-error: the class has no constructor JavaScript may call
new SourceMap();
// @ts-expect-error: options are checked by name
SourceMap.mergeMaps([], { keepname: true });

try {
  SourceMap.mergeMaps([]);
} catch (error) {
  const failure = error as SourceMapError;
  const where: number | undefined = failure.input ?? failure.detail?.offset;
  const reason: string | undefined = failure.detail?.reason;
  console.log(failure.code, where, reason, failure.source, failure.warning?.message, nothing);
}

const fileOptions: FileMergeOptions = { keepNames: true, root: '.', maxFileSize: 2 ** 20 };
const fromFile: SourceMap = mergeFromFile('dist/app.js', fileOptions);
mergeFromFile('dist/app.js');
mergeFromFile('dist/app.js', null);
// @ts-expect-error: mergeFromFile loads the maps itself
mergeFromFile('dist/app.js', { load: () => null });
// @ts-expect-error: the root is a path
mergeFromFile('dist/app.js', { root: 1 });

try {
  fromFile.toString();
} catch (error) {
  const failure = error as FileError | FileMergeError;
  console.log(failure.message, failure.file);
}

async function merges(): Promise<string> {
  const controller = new AbortController();
  const asyncOptions: AsyncMergeOptions = {
    ...options,
    load: async (source, { depth }) => (depth === 0 ? `{"sources":["${source}"]}` : null),
    signal: controller.signal,
  };
  const plain: SourceMap = await SourceMap.mergeMapsAsync(['{}']);
  const loaded: SourceMap = await SourceMap.mergeMapsAsync(['{}'], asyncOptions);
  await SourceMap.mergeMapsAsync(['{}'], { load: () => null }).catch((error: SourceMapError | SourceMapAbortError) => error.code);
  // @ts-expect-error: mergeMaps's load gives texts, not promises
  SourceMap.mergeMaps(['{}'], { load: async () => null });
  // @ts-expect-error: mergeMaps takes no signal
  SourceMap.mergeMaps(['{}'], { signal: controller.signal });
  const fileOptionsAsync: AsyncFileMergeOptions = { ...fileOptions, signal: controller.signal };
  const fromFileAsync: SourceMap = await mergeFromFileAsync('dist/app.js', fileOptionsAsync);
  // @ts-expect-error: mergeFromFileAsync loads the maps itself
  await mergeFromFileAsync('dist/app.js', { load: () => null });
  return plain.toString() + loaded.toUrl() + fromFileAsync.toString();
}
merges();
