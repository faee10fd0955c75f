'use strict';
// Builds that name what they should not: a map or source outside the build,
// a link out of it, a FIFO, a device, /proc, a file too large, a map that
// is not JSON, a tree that never ends, an absolute source with a decoy
// under the bundle's folder, control characters. The command line and
// mergeFromFile read only regular files of the build, refuse the rest in one
// line that names the file and the option that allows it, quote no file's
// content, end every tree, follow a source where it points, and print no
// control character of a map as it is.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { SourceMap } = require('../..');
const { mergeFromFile, mergeFromFileAsync } = require('../../lib/files');
const { encodeMappings } = require('../../lib/vlq');
const { cli } = require('./support/cli_chains');
const { spawnLimited } = require('./support/data_limit');

const FILES = path.join(__dirname, '..', '..', 'lib', 'files.js');
const SECRET = 'TOKEN-9f3c1a77e2b4d6';

function tmpDir(t, prefix = 'vornik-hostile-') {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

function map(sources, lines = [sources.map((_, i) => [i * 2, i, 0, 0])], extra = {}) {
  return JSON.stringify({ version: 3, sources, names: [], mappings: encodeMappings(lines), ...extra });
}

// Writes `files` ({ path: text }) into `dir`; a value { link } is a symbolic
// link, { fifo: true } a named pipe.
function write(dir, files) {
  for (const [name, content] of Object.entries(files)) {
    const file = path.join(dir, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    if (typeof content === 'string') fs.writeFileSync(file, content);
    else if (content.link) fs.symlinkSync(content.link, file);
    else if (spawnSync('mkfifo', [file]).status !== 0) throw new Error(`mkfifo ${file}`);
  }
}

// A build: its package.json, and a folder beside it that is outside it,
// with a valid map and a secret in it.
function build(t) {
  const top = tmpDir(t);
  const dir = path.join(top, 'build');
  const outside = path.join(top, 'elsewhere');
  write(dir, { 'package.json': '{}' });
  write(outside, {
    'secret.map': map(['secret.ts'], undefined, { sourcesContent: [SECRET] }),
    'lib.js': 'lib();\n//# sourceMappingURL=lib.js.map\n',
    'lib.js.map': map(['lib.ts'], undefined, { sourcesContent: [SECRET] }),
    'secret.txt': SECRET,
  });
  return { dir, outside };
}

// Why a case cannot run on this platform, or false.
const NO_LINKS = process.platform === 'win32'
  && 'a symbolic link needs a privilege on Windows, and Wine makes none (fs.symlinkSync succeeds and makes nothing)';
const NO_DATA_LIMIT = process.platform === 'win32'
  && 'the child\'s memory cap is bash\'s `ulimit -d`, which Windows has no counterpart of';
const NO_PROC = process.platform !== 'linux' && 'only Linux has /proc';

const bundle = (sources) => ({ 'app.js': 'app();\n//# sourceMappingURL=app.js.map\n', 'app.js.map': map(sources) });

// [what, the build's files ({ dir, outside } => files), command-line flags,
// the file the refusal names, why, the option that allows it (null: none),
// why it cannot run here (false: it can)].
const REFUSED = [
  ['a sourceMappingURL that leaves the build', ({ outside }) => ({
    'app.js': `app();\n//# sourceMappingURL=../${path.basename(outside)}/secret.map\n`,
  }), [], 'secret.map', 'outside', 'root'],
  ['an absolute sourceMappingURL', ({ outside }) => ({
    'app.js': `app();\n//# sourceMappingURL=${outside}/secret.map\n`,
  }), [], 'secret.map', 'outside', 'root'],
  ['a file: sourceMappingURL', ({ outside }) => ({
    'app.js': `app();\n//# sourceMappingURL=${pathToFileURL(outside).href}/secret.map\n`,
  }), [], 'secret.map', 'outside', 'root'],
  ['a map beside the file that links out of the build', ({ outside }) => ({
    'app.js': 'app();\n', 'app.js.map': { link: path.join(outside, 'secret.map') },
  }), [], 'app.js.map', 'a link to', 'root', NO_LINKS],
  ['a relative source of a bundle that leaves the build', ({ outside }) => bundle([`../${path.basename(outside)}/lib.js`, 'b.js']),
    [], 'lib.js', 'outside', 'root'],
  ['an absolute source of a bundle outside the build', ({ outside }) => bundle([path.join(outside, 'lib.js'), 'b.js']),
    [], 'lib.js', 'outside', 'root'],
  ['a source of a bundle outside the build, as a file: URL', ({ outside }) => bundle([`${pathToFileURL(outside).href}/lib.js`, 'b.js']),
    [], 'lib.js', 'outside', 'root'],
  ['a map larger than the limit', () => bundle(['a.js', 'b.js']), ['--max-file-size', '50'],
    'app.js.map', 'larger than 50 bytes', 'maxFileSize'],
  ['a map of /proc, with the root at the top', () => ({
    'app.js': 'app();\n//# sourceMappingURL=/proc/self/environ\n',
  }), ['--root', '/'], 'environ', 'a file of the system', null, NO_PROC],
];

const HINTS = {
  cli: { root: '(--root allows another)', maxFileSize: '(--max-file-size raises the limit)' },
  api: { root: '(the `root` option allows another)', maxFileSize: '(the `maxFileSize` option raises the limit)' },
};
const API_OPTIONS = { '--max-file-size': ['maxFileSize', Number], '--root': ['root', String] };

function apiOptions(flags) {
  const options = {};
  for (let i = 0; i < flags.length; i += 2) options[API_OPTIONS[flags[i]][0]] = API_OPTIONS[flags[i]][1](flags[i + 1]);
  return options;
}

test('the command line refuses, in one line naming the file and the option, what lies outside the rules', async (t) => {
  for (const [what, files, flags, file, why, option, skip = false] of REFUSED) {
    await t.test(what, { skip }, () => {
      const b = build(t);
      write(b.dir, files(b));
      for (const args of [['chain', 'app.js'], ['chain', 'app.js', '--dry-run'], ['lookup', 'app.js', '1:1'], ['view', 'app.js', '-o', '-']]) {
        const r = cli([...args, ...flags], { cwd: b.dir });
        const label = `${what}: ${args.join(' ')}`;
        assert.strictEqual(r.status, 1, `${label}: ${r.stderr}`);
        assert.strictEqual(r.stdout, '', label);
        const lines = r.stderr.split('\n').filter(Boolean);
        assert.strictEqual(lines.length, 1, `${label}: ${r.stderr}`);
        assert.match(lines[0], new RegExp(`^vornik-sourcemap: \\S*${file.replace('.', '\\.')}: cannot read: .*${why}`), label);
        if (option !== null) assert.ok(lines[0].endsWith(HINTS.cli[option]), `${label}: ${lines[0]}`);
        assert.ok(!r.stderr.includes(SECRET), label);
      }
    });
  }
});

test('mergeFromFile and mergeFromFileAsync refuse the same, with the path as error.file and the files API\'s option named', async (t) => {
  for (const [what, files, flags, file, why, option, skip = false] of REFUSED) {
    await t.test(what, { skip }, async () => {
      const b = build(t);
      write(b.dir, files(b));
      const refusal = (error) => {
        assert.ok(error instanceof Error && error.constructor === Error, what);
        assert.match(error.message, new RegExp(`${file.replace('.', '\\.')}: cannot read: .*${why}`), what);
        if (option !== null) assert.ok(error.message.endsWith(HINTS.api[option]), `${what}: ${error.message}`);
        assert.strictEqual(path.basename(error.file), file, what);
        return true;
      };
      assert.throws(() => mergeFromFile(path.join(b.dir, 'app.js'), apiOptions(flags)), refusal, what);
      await assert.rejects(mergeFromFileAsync(path.join(b.dir, 'app.js'), apiOptions(flags)), refusal, `${what}, async`);
    });
  }
});

test('the root option and --root let a build read a folder beside it', (t) => {
  const b = build(t);
  write(b.dir, {
    'app.js': `app();\n//# sourceMappingURL=../${path.basename(b.outside)}/secret.map\n`,
  });
  const expected = SourceMap.mergeMaps([fs.readFileSync(path.join(b.outside, 'secret.map'), 'utf8')]).toString();
  const r = cli(['chain', 'app.js', '--root', '..'], { cwd: b.dir });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, `${expected}\n`);
  assert.strictEqual(mergeFromFile(path.join(b.dir, 'app.js'), { root: path.dirname(b.dir) }).toString(), expected);
  assert.throws(() => mergeFromFile(path.join(b.dir, 'app.js'), { root: 7 }), { code: 'InvalidArg', message: 'Option `root` must be a path to a folder' });
  assert.throws(() => mergeFromFile(path.join(b.dir, 'app.js'), { maxFileSize: -1 }),
    { code: 'InvalidArg', message: 'Option `maxFileSize` must be a whole number of bytes' });
  const bad = cli(['chain', 'app.js', '--max-file-size', '1T'], { cwd: b.dir });
  assert.strictEqual(bad.status, 2);
  assert.match(bad.stderr, /--max-file-size takes a whole number of bytes/);
});

test('a map that is not JSON is refused with where it stops being JSON, never its text', async (t) => {
  const b = build(t);
  const cases = [
    [SECRET, 'line 1 column 1'],
    [`{"version": 3,\n  "mappings": ${SECRET}}`, 'line 2 column 15'],
    [`{"sources": ["${SECRET}"`, `line 1 column ${16 + SECRET.length}`],
  ];
  for (const [text, where] of cases) {
    write(b.dir, { 'app.js': 'app();\n', 'app.js.map': text });
    const r = cli(['chain', 'app.js'], { cwd: b.dir });
    assert.strictEqual(r.status, 1, r.stderr);
    assert.strictEqual(r.stderr, `vornik-sourcemap: app.js.map: not a valid source map: not JSON at ${where}\n`);
    const refusal = (error) => {
      assert.ok(error.message.endsWith(`: not a valid source map: not JSON at ${where}`), error.message);
      assert.ok(!error.message.includes(SECRET));
      return true;
    };
    assert.throws(() => mergeFromFile(path.join(b.dir, 'app.js')), refusal);
    await assert.rejects(mergeFromFileAsync(path.join(b.dir, 'app.js')), refusal);
    fs.rmSync(path.join(b.dir, 'app.js.map'));
  }
});

// [what the map's "file" names, whether view and lookup then refuse].
const GENERATED_FILES = [
  ['a FIFO', () => ({ 'gen.js': { fifo: true } }), 'gen.js', false],
  ['/dev/zero', () => ({}), '/dev/zero', false],
  ['a file outside the build', () => ({}), ({ outside }) => path.join(outside, 'secret.txt'), true],
  ['/proc/self/environ', () => ({}), '/proc/self/environ', true],
];

test('view and lookup of a map read its "file" only when it is a regular file of the build', (t) => {
  if (process.platform !== 'linux') return;
  for (const [what, files, generated, refused] of GENERATED_FILES) {
    const b = build(t);
    const file = typeof generated === 'function' ? generated(b) : generated;
    write(b.dir, { ...files(b), 'gen.js.map': map(['a.ts'], undefined, { file }) });
    const view = cli(['view', 'gen.js.map', '-o', 'page.html'], { cwd: b.dir });
    const lookup = cli(['lookup', 'gen.js.map', '1:1'], { cwd: b.dir });
    assert.strictEqual(lookup.status, 0, `${what}: lookup reads no generated file: ${lookup.stderr}`);
    if (refused) {
      assert.strictEqual(view.status, 1, what);
      assert.match(view.stderr, /^vornik-sourcemap: \S+: cannot read: (a link to \S+, )?outside .* \(--root allows another\)\n$/, what);
    } else {
      assert.strictEqual(view.status, 0, `${what}: ${view.stderr}`);
      const page = fs.readFileSync(path.join(b.dir, 'page.html'), 'utf8');
      assert.match(page, /"generated":\{"name":null,"code":null\}/, what);
    }
    assert.ok(!view.stderr.includes(SECRET) && !lookup.stdout.includes(SECRET), what);
  }
});

// The endless tree of two files: x.js's map names d/%2e%2e/x.js, which is
// x.js itself, under a path that grows at every level.
function endlessTree(t) {
  const b = build(t);
  write(b.dir, {
    'x.js': 'x();\n//# sourceMappingURL=x.js.map\n',
    'x.js.map': map(['d/%2e%2e/x.js', 'y.js']),
  });
  return b;
}

test('a tree that leads back to a file under another name ends in one line, in a capped child process', { skip: NO_DATA_LIMIT }, (t) => {
  const b = endlessTree(t);
  const bin = path.join(__dirname, '..', '..', 'bin', 'vornik-sourcemap.js');
  const page = path.join(b.dir, 'page.html');
  const runs = [
    ['chain', [bin, 'chain', 'x.js']],
    ['chain --dry-run', [bin, 'chain', 'x.js', '--dry-run']],
    ['lookup', [bin, 'lookup', 'x.js', '1:1']],
    ['view', [bin, 'view', 'x.js', '-o', page]],
    ['mergeFromFile', ['-e', `try { require(${JSON.stringify(FILES)}).mergeFromFile('x.js') } catch (e) { console.error(e.message); process.exit(1) }`]],
    ['mergeFromFileAsync', ['-e', `require(${JSON.stringify(FILES)}).mergeFromFileAsync('x.js').catch((e) => { console.error(e.message); process.exit(1) })`]],
  ];
  for (const [what, args] of runs) {
    const r = spawnLimited(args, { cwd: b.dir, budgetMB: 512, timeoutMs: 30000 });
    assert.strictEqual(r.signal, null, `${what}: killed by ${r.signal}, the tree did not end`);
    assert.strictEqual(r.status, 1, `${what}: ${r.stderr}`);
    // The disk loader finds the loop by the file's real path, or the merge by
    // the source's identity (its path percent-decoded), whichever comes first.
    assert.match(r.stderr.trim(),
      /^(vornik-sourcemap: )?(x\.js\.map: the tree loops \(x\.js -> x\.js\), so it cannot be merged|(x\.js\.map: )?.*the maps of these sources form a cycle: d\/%2e%2e\/x\.js -> .*)$/, what);
  }
});

test('a chain that comes back to its start through a link ends in one line', { skip: NO_LINKS || NO_DATA_LIMIT }, (t) => {
  const b = build(t);
  write(b.dir, {
    'x.js': 'x();\n//# sourceMappingURL=x.js.map\n',
    'x.js.map': map(['link/x.js']),
    link: { link: '.' },
  });
  const r = spawnLimited([path.join(__dirname, '..', '..', 'bin', 'vornik-sourcemap.js'), 'chain', 'x.js'],
    { cwd: b.dir, budgetMB: 512, timeoutMs: 30000 });
  assert.strictEqual(r.signal, null, `killed by ${r.signal}, the chain did not end`);
  assert.strictEqual(r.status, 1, r.stderr);
  assert.strictEqual(r.stderr, 'vornik-sourcemap: x.js.map: the chain loops (x.js -> link/x.js), so it cannot be merged\n');
});

// A bundle that names a module by its absolute path (or file: URL), and a
// decoy where that path, without its root ("/" or "C:\"), lies under the
// bundle's folder.
function absoluteSources(t, form) {
  const b = build(t);
  const module = path.join(b.dir, 'tsc', 'a.js');
  const decoy = path.join(b.dir, 'dist', module.slice(path.parse(module).root.length));
  write(b.dir, {
    'tsc/a.js': 'a();\n//# sourceMappingURL=a.js.map\n',
    'tsc/a.js.map': map(['../src/a.ts']),
    'dist/app.js': 'app();\n//# sourceMappingURL=app.js.map\n',
    'dist/app.js.map': map([form(module), 'b.js']),
  });
  write(path.dirname(decoy), { 'a.js': 'a();\n//# sourceMappingURL=a.js.map\n', 'a.js.map': map(['DECOY.ts']) });
  return { b, module };
}

test('absolute and file: sources of a bundle are followed where they point, never under the bundle\'s folder', (t) => {
  const forms = [
    ['an absolute path', (p) => p],
    ['an absolute path with "/" between its parts (C:/... on Windows)', (p) => p.split(path.sep).join('/')],
    ['a file: URL', (p) => pathToFileURL(p).href],
  ];
  for (const [what, form] of forms) {
    const { b, module } = absoluteSources(t, form);
    const real = fs.readFileSync(path.join(b.dir, 'tsc', 'a.js.map'), 'utf8');
    // As mergeMaps stores an absolute path: without its leading separators,
    // "/" between its components (C:/users/... on Windows).
    const offered = module.split(/[\\/]/).filter(Boolean).join('/');
    const expected = SourceMap.mergeMaps([fs.readFileSync(path.join(b.dir, 'dist', 'app.js.map'), 'utf8')],
      { load: (source) => (source === offered ? real : null) }).toString();
    assert.match(expected, /src\/a\.ts/, what);
    const r = cli(['chain', 'dist/app.js'], { cwd: b.dir });
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    assert.strictEqual(r.stdout, `${expected}\n`, what);
    const dry = cli(['chain', 'dist/app.js', '--dry-run'], { cwd: b.dir });
    assert.strictEqual(dry.stdout, `${path.join('dist', 'app.js.map')}\n  ${path.join('tsc', 'a.js.map')}\n`, what);
    assert.strictEqual(mergeFromFile(path.join(b.dir, 'dist', 'app.js')).toString(), expected, what);
  }
});

test('what the command line prints from a map has its control characters escaped', (t) => {
  const b = build(t);
  const source = 'evil\x1b]0;owned\x07\u009b2J.ts';
  const name = 'f\x1b[31m\nx';
  write(b.dir, {
    'gen.js.map': JSON.stringify({
      version: 3, sources: [source], names: [name], mappings: 'AAAAA', sourcesContent: ['let \x1b[2Ja\x7f = 1;'],
    }),
  });
  const r = cli(['lookup', 'gen.js.map', '1:1'], { cwd: b.dir });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, '1:1 -> evil\\x1b]0;owned\\x07\\x9b2J.ts:1:1 (f\\x1b[31m\\nx)\n    1 | let \\x1b[2Ja\\x7f = 1;\n');
  const json = cli(['lookup', 'gen.js.map', '1:1', '--json'], { cwd: b.dir });
  assert.ok(!/[\u0000-\u0008\u000b-\u001f\u007f-\u009f]/.test(json.stdout), json.stdout); // eslint-disable-line no-control-regex
  assert.strictEqual(JSON.parse(json.stdout)[0].original.source, source);
  // A path in an error, as the user or a map gave it.
  const missing = cli(['merge', 'bad\x1b[2J\nname.map'], { cwd: b.dir });
  assert.strictEqual(missing.stderr, 'vornik-sourcemap: bad\\x1b[2J\\nname.map: cannot read: no such file\n');
  write(b.dir, { 'x.js': 'x();\n//# sourceMappingURL=x.js.map\n', 'x.js.map': map(['\x1b[8m/x.js', 'y.js']) });
  const dry = cli(['chain', 'x.js', '--dry-run'], { cwd: b.dir });
  assert.ok(!dry.stdout.includes('\x1b') && !dry.stderr.includes('\x1b'), dry.stderr);
});

// A bundle whose module m0.js is generated from m1.js, ... from m<depth-1>.js,
// each with a map beside it: a tree of `depth` maps below the bundle's.
function deepTree(t, depth) {
  const b = build(t);
  const files = bundle(['m0.js', 'z.js']);
  for (let i = 0; i < depth; i++) {
    files[`m${i}.js`] = `m${i}();\n`;
    files[`m${i}.js.map`] = map([i + 1 < depth ? `m${i + 1}.js` : 'end.ts']);
  }
  write(b.dir, files);
  return b;
}

test('chain --dry-run refuses a tree deeper or larger than its limits, 256 maps deep and 100000 maps by default', (t) => {
  const b = deepTree(t, 257);
  const cases = [
    [[], 'm256.js.map: the tree is deeper than 256 maps (maxDepth; --max-depth raises it)'],
    [['--max-depth', '3'], 'm3.js.map: the tree is deeper than 3 maps (maxDepth; --max-depth raises it)'],
    [['--max-maps', '5'], 'm5.js.map: the tree holds more than 5 maps (maxMaps; --max-maps raises it)'],
  ];
  for (const [flags, message] of cases) {
    const r = cli(['chain', 'app.js', '--dry-run', ...flags], { cwd: b.dir });
    assert.strictEqual(r.status, 1, `${flags}: ${r.stdout}`);
    assert.strictEqual(r.stderr, `vornik-sourcemap: ${message}\n`, flags.join(' '));
  }
  const deep = cli(['chain', 'app.js', '--dry-run', '--max-depth', '257'], { cwd: b.dir });
  assert.strictEqual(deep.status, 0, deep.stderr);
  assert.strictEqual(deep.stdout.split('\n').filter(Boolean).length, 258);
  const bad = cli(['chain', 'app.js', '--dry-run', '--max-depth', 'deep'], { cwd: b.dir });
  assert.strictEqual(bad.status, 2);
  assert.match(bad.stderr, /^vornik-sourcemap: --max-depth takes a whole number, not "deep"/);
});

test('chain and mergeFromFile hand the tree\'s limits to mergeMaps', async (t) => {
  const b = deepTree(t, 4);
  const within = cli(['chain', 'app.js', '--max-depth', '4', '--max-maps', '4'], { cwd: b.dir });
  assert.strictEqual(within.status, 0, within.stderr);
  assert.strictEqual(within.stdout, `${mergeFromFile(path.join(b.dir, 'app.js')).toString()}\n`);
  for (const [flags, options] of [[['--max-depth', '3'], { maxDepth: 3 }], [['--max-maps', '3'], { maxMaps: 3 }]]) {
    const r = cli(['chain', 'app.js', ...flags], { cwd: b.dir });
    assert.strictEqual(r.status, 1, flags.join(' '));
    assert.match(r.stderr, /^vornik-sourcemap: .*(maxDepth|maxMaps)/, flags.join(' '));
    assert.throws(() => mergeFromFile(path.join(b.dir, 'app.js'), options), { code: 'GenericFailure' }, flags.join(' '));
    await assert.rejects(mergeFromFileAsync(path.join(b.dir, 'app.js'), options), { code: 'GenericFailure' }, flags.join(' '));
  }
});
