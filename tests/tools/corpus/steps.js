'use strict';
// One transformation of a chain, run by a real build tool. Every step takes the
// code of the previous step under its file name and returns the new code with
// its map; the map names the input file as its only source, so consecutive
// steps compose.
const esbuild = require('esbuild');
const terser = require('terser');
const babel = require('@babel/core');
const ts = require('typescript');

const presetEnv = require.resolve('@babel/preset-env');

// Tools append a comment that points at the map file; the corpus keeps code and
// map side by side, so the comment goes.
function withoutMapComment(code) {
  return code.replace(/\n?\/\/# sourceMappingURL=\S*\s*$/, '\n');
}

const TS_TARGETS = {
  es5: ts.ScriptTarget.ES5,
  es2015: ts.ScriptTarget.ES2015,
  es2017: ts.ScriptTarget.ES2017,
  es2019: ts.ScriptTarget.ES2019,
  es2020: ts.ScriptTarget.ES2020,
};

// TypeScript's own transpiler, one file at a time (what ts-loader's
// transpileOnly mode does). Also reads plain JavaScript.
function typescript({ target = 'es2019', sourcesContent = false } = {}) {
  return {
    tool: `typescript ${target}`,
    run(code, inFile) {
      const out = ts.transpileModule(code, {
        fileName: inFile,
        reportDiagnostics: false,
        compilerOptions: {
          target: TS_TARGETS[target],
          module: ts.ModuleKind.ESNext,
          sourceMap: true,
          inlineSources: sourcesContent,
          allowJs: true,
          removeComments: false,
        },
      });
      return { code: withoutMapComment(out.outputText), map: JSON.parse(out.sourceMapText) };
    },
  };
}

// Babel with preset-env for a fixed set of targets (no config files are read,
// so the output does not depend on the machine). Babel prints compact code for
// inputs over 500 KB by itself, with a note on the console; `compact: true`
// asks for the same output without the note.
function babelEnv({ targets, compact = 'auto' }) {
  return {
    tool: `babel preset-env ${JSON.stringify(targets)}`,
    run(code, inFile) {
      const out = babel.transformSync(code, {
        filename: inFile,
        sourceFileName: inFile,
        sourceMaps: true,
        babelrc: false,
        configFile: false,
        browserslistConfigFile: false,
        sourceType: 'unambiguous',
        compact,
        presets: [[presetEnv, { targets, modules: false, bugfixes: true }]],
      });
      return { code: out.code + '\n', map: out.map };
    },
  };
}

// esbuild's single-file transform (lowering and, optionally, minifying).
function esbuildTransform({ target = 'es2017', minify = false, sourcesContent = false } = {}) {
  return {
    tool: `esbuild transform ${target}${minify ? ' minify' : ''}`,
    run(code, inFile) {
      const out = esbuild.transformSync(code, {
        loader: 'js',
        sourcefile: inFile,
        sourcemap: 'external',
        sourcesContent,
        target,
        minify,
        format: 'esm',
        logLevel: 'silent',
      });
      return { code: out.code, map: JSON.parse(out.map) };
    },
  };
}

// Terser, the minifier most bundlers run last.
function terserMinify({ compress = true, mangle = true, beautify = false } = {}) {
  const what = [compress && 'compress', mangle && 'mangle', beautify && 'beautify'].filter(Boolean).join('+');
  return {
    tool: `terser ${what || 'reprint'}`,
    async run(code, inFile, outFile) {
      const out = await terser.minify({ [inFile]: code }, {
        module: true,
        compress: compress ? { passes: 1 } : false,
        mangle,
        format: { beautify, comments: false },
        sourceMap: { filename: outFile, includeSources: false },
      });
      return { code: out.code + '\n', map: JSON.parse(out.map) };
    },
  };
}

// esbuild's bundler: the first step of a chain that starts from many files.
// Paths in the map are relative to the output file's folder.
function esbuildBundle({ format = 'esm', sourcesContent = true, external = [] } = {}) {
  return {
    tool: `esbuild bundle ${format}`,
    bundles: true,
    run(entryFile, outFile, workingDir) {
      const out = esbuild.buildSync({
        entryPoints: [entryFile],
        outfile: outFile,
        absWorkingDir: workingDir,
        bundle: true,
        platform: 'node',
        format,
        sourcemap: 'external',
        sourcesContent,
        external,
        write: false,
        logLevel: 'silent',
      });
      const code = out.outputFiles.find((f) => f.path.endsWith('.js')).text;
      const map = out.outputFiles.find((f) => f.path.endsWith('.map')).text;
      return { code: withoutMapComment(code), map: JSON.parse(map) };
    },
  };
}

module.exports = { typescript, babelEnv, esbuildTransform, terserMinify, esbuildBundle };
