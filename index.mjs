// The package entry for ES modules: the same SourceMap class as require() gives.
import { createRequire } from 'node:module';

const addon = createRequire(import.meta.url)('./index.js');

export const { SourceMap } = addon;
export default addon;
