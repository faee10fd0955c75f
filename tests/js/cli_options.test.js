'use strict';
// The merge flags of the command line (--keep-names, --drop-unreferenced,
// --ignore-list, --file, the ECMA-426 ones, --strict), each through the real command line: the
// document is what mergeMaps makes with the matching option, a warning with
// --strict fails as an invalid input does, and a failing input is named from
// the add-on's error.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('../..');
const { EXAMPLES, cli, tmpDir, bundleChain } = require('./support/cli_chains');
const { segmentRows } = require('../tools/segments');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

const lines = (text) => text.split('\n').filter(Boolean);
const EXAMPLE_MAPS = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => path.join(EXAMPLES, f));
const read = (files) => files.map((f) => fs.readFileSync(f, 'utf8'));

// The example chain with its first step's map marking its source as ignored,
// in a folder of its own.
function exampleWithIgnoreList() {
  const dir = tmpDir(dirs);
  const maps = EXAMPLE_MAPS.map((file) => path.join(dir, path.basename(file)));
  read(EXAMPLE_MAPS).forEach((text, i) => fs.writeFileSync(maps[i], text));
  const first = JSON.parse(fs.readFileSync(maps[2], 'utf8'));
  fs.writeFileSync(maps[2], JSON.stringify({ ...first, x_google_ignoreList: [0] }));
  return maps;
}

const DEBUG_ID = '85314830-023f-4cf1-a267-535f4e37bb17';

// The example chain in a folder of its own, its maps carrying what the
// ECMA-426 flags read: the first step's map a sourceRoot and an absolute
// source, the last step's a debugId; and beside them a map whose one
// segment is a range (ranged.map).
function exampleWithStandardKeys() {
  const dir = tmpDir(dirs);
  const maps = EXAMPLE_MAPS.map((file) => path.join(dir, path.basename(file)));
  const texts = read(EXAMPLE_MAPS).map((text) => JSON.parse(text));
  texts[0] = { ...texts[0], debugId: DEBUG_ID };
  texts[2] = { ...texts[2], sourceRoot: 'src/', sources: ['/home/me/app/cart.ts'] };
  texts.forEach((map, i) => fs.writeFileSync(maps[i], JSON.stringify(map)));
  fs.writeFileSync(path.join(dir, 'ranged.map'), JSON.stringify({ version: 3, sources: ['a.js'], mappings: ';CAAA', rangeMappings: ';A' }));
  return maps;
}

test('merge writes the document that mergeMaps makes with the options of its flags', () => {
  const ignoring = exampleWithIgnoreList();
  const standard = exampleWithStandardKeys();
  const cases = [
    ['--keep-names', EXAMPLE_MAPS, ['--keep-names'], { keepNames: true }],
    ['--drop-unreferenced', EXAMPLE_MAPS, ['--drop-unreferenced'], { dropUnreferenced: true }],
    ['--ignore-list', ignoring, ['--ignore-list'], { ignoreList: true }],
    ['--file', EXAMPLE_MAPS, ['--file', 'cart.3.js'], { file: 'cart.3.js' }],
    ['--strict, with nothing to warn of', EXAMPLE_MAPS, ['--strict'], { strict: true }],
    ['all of them, with --url', ignoring, ['--keep-names', '--drop-unreferenced', '--ignore-list', '--file=app.js', '--strict', '--url'],
      { keepNames: true, dropUnreferenced: true, ignoreList: true, file: 'app.js', strict: true }],
    ['--source-root', standard, ['--source-root'], { sourceRoot: true }],
    ['--keep-paths', standard, ['--keep-paths'], { keepPaths: true }],
    ['--null-contents', standard, ['--null-contents'], { nullContents: true }],
    ['--debug-id, the final output\'s', standard, ['--debug-id'], { debugId: true }],
    ['--debug-id=<uuid>', EXAMPLE_MAPS, [`--debug-id=${DEBUG_ID}`], { debugId: DEBUG_ID }],
    ['--range-mappings', [path.join(path.dirname(standard[0]), 'ranged.map')], ['--range-mappings'], { rangeMappings: true }],
    ['the ECMA-426 ones together', standard, ['--source-root', '--keep-paths', '--null-contents', '--debug-id'],
      { sourceRoot: true, keepPaths: true, nullContents: true, debugId: true }],
  ];
  for (const [what, maps, flags, options] of cases) {
    const map = SourceMap.mergeMaps(read(maps), options);
    const r = cli(['merge', ...maps, ...flags]);
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    assert.strictEqual(r.stderr, '', what);
    assert.strictEqual(r.stdout, `${flags.includes('--url') ? map.toUrl() : map.toString()}\n`, what);
    // --strict only checks; every other flag changes the document.
    const changed = map.toString() !== SourceMap.mergeMaps(read(maps)).toString();
    assert.strictEqual(changed, !what.startsWith('--strict'), `${what}: the document changes`);
  }
  const kept = JSON.parse(cli(['merge', ...ignoring, '--ignore-list']).stdout);
  assert.deepStrictEqual(kept.ignoreList.map((i) => kept.sources[i]), ['cart.ts']);
  for (const [args, status, message] of [
    [['merge', EXAMPLE_MAPS[0], '--debug-id=not-a-uuid'], 2, /--debug-id takes a UUID \(8-4-4-4-12 hexadecimal digits\), not "not-a-uuid"/],
    [['chain', path.join(EXAMPLES, 'cart.3.js'), '--dry-run', '--null-contents'], 2, /--dry-run merges nothing, so it takes no --null-contents/],
  ]) {
    const r = cli(args);
    assert.strictEqual(r.status, status, args.join(' '));
    assert.match(r.stderr, message, args.join(' '));
  }
});

test('merge --strict fails with the warning\'s line, as for an input that is not a map', async () => {
  const dir = tmpDir(dirs);
  await bundleChain(dir, false);
  const bundle = path.join(dir, 'bundle.1.js.map');
  const cases = [
    ['maps in the wrong order', [...EXAMPLE_MAPS].reverse(),
      /^vornik-sourcemap: no segment of the merged map has an original position, though the inputs have some: are the maps in the wrong order\?/],
    ['a map with several sources before the last', [path.join(dir, 'bundle.2.js.map'), bundle, path.join(dir, 'a.1.js.map')],
      new RegExp(`^vornik-sourcemap: ${bundle.replace(/[.]/g, '\\.')} lists 3 sources but is not the last map given, so each of its segments is looked up in ${path.join(dir, 'a.1.js.map').replace(/[.]/g, '\\.')}`)],
  ];
  for (const [what, maps, message] of cases) {
    const warned = cli(['merge', ...maps, '--allow-warnings']);
    assert.strictEqual(warned.status, 0, what);
    const out = path.join(dir, 'strict.map');
    const r = cli(['merge', ...maps, '--strict', '-o', out]);
    assert.strictEqual(r.status, 1, `${what}: ${r.stderr}`);
    assert.strictEqual(r.stdout, '', what);
    assert.deepStrictEqual(lines(r.stderr).length, 1, `${what}: ${r.stderr}`);
    assert.match(r.stderr, message, what);
    assert.strictEqual(r.stderr, lines(warned.stderr)[0].replace(': warning: ', ': ') + '\n', `${what}: the warning's own words`);
    assert.ok(!fs.existsSync(out), `${what}: nothing written`);
  }
});

test('a warning about an index map counts the sources of all its sections', () => {
  const dir = tmpDir(dirs);
  const part = (source) => ({ version: 3, sources: [source], names: [], mappings: 'AAAA' });
  const indexed = path.join(dir, 'indexed.map');
  fs.writeFileSync(indexed, JSON.stringify({
    version: 3, sections: [0, 1, 2].map((line) => ({ offset: { line, column: 0 }, map: part(`m${line}.js`) })),
  }));
  const last = path.join(dir, 'last.map');
  fs.writeFileSync(last, JSON.stringify(part('x.js')));
  const r = cli(['merge', indexed, last]);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.match(r.stderr, new RegExp(`^vornik-sourcemap: warning: ${indexed.replace(/[.]/g, '\\.')} lists 3 sources but is not the last map given`));
});

test('chain takes the merge flags, and --strict finds nothing to fail on in a tree it follows', async () => {
  const dir = tmpDir(dirs);
  const start = path.join(EXAMPLES, 'cart.3.js');
  const options = { keepNames: true, dropUnreferenced: true, file: 'cart.3.js', ignoreList: true };
  const r = cli(['chain', start, '--keep-names', '--drop-unreferenced', '--file', 'cart.3.js', '--ignore-list', '--strict']);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, `${SourceMap.mergeMaps(read(EXAMPLE_MAPS), options).toString()}\n`);

  // The bundle's sources that have maps of their own are merged in their places, so nothing warns.
  await bundleChain(dir, false);
  for (const args of [['bundle.2.js', '--strict'], ['bundle.2.js', '--dry-run', '--strict']]) {
    const passed = cli(['chain', ...args], { cwd: dir });
    assert.strictEqual(passed.status, 0, `${args.join(' ')}: ${passed.stderr}`);
    assert.strictEqual(passed.stderr, '', args.join(' '));
  }
  const usage = cli(['chain', start, '--dry-run', '--keep-names']);
  assert.strictEqual(usage.status, 2, usage.stderr);
  assert.match(usage.stderr, /--dry-run merges nothing, so it takes no --keep-names/);
});

test('lookup --keep-names and view --drop-unreferenced show what the options change', () => {
  const start = path.join(EXAMPLES, 'cart.3.js');
  // A position that only a later step names.
  const plain = segmentRows(SourceMap.mergeMaps(read(EXAMPLE_MAPS)).toString());
  const named = segmentRows(SourceMap.mergeMaps(read(EXAMPLE_MAPS), { keepNames: true }).toString());
  const at = named.findIndex((r, i) => r[5] !== null && plain[i][5] === null && r[2] !== null);
  assert.ok(at !== -1);
  const position = `${named[at][0] + 1}:${named[at][1] + 1}`;
  const without = cli(['lookup', start, position, '--json']);
  const withNames = cli(['lookup', start, position, '--json', '--keep-names']);
  assert.strictEqual(without.status, 0, without.stderr);
  assert.strictEqual(withNames.status, 0, withNames.stderr);
  assert.strictEqual(JSON.parse(without.stdout)[0].original.name, null);
  assert.strictEqual(JSON.parse(withNames.stdout)[0].original.name, named[at][5]);

  const dir = tmpDir(dirs);
  const viewData = (flags) => {
    const page = path.join(dir, 'page.html');
    const r = cli(['view', start, '-o', page, ...flags]);
    assert.strictEqual(r.status, 0, r.stderr);
    const html = fs.readFileSync(page, 'utf8');
    return JSON.parse(/<script type="application\/json" id="view-data">(.*?)<\/script>/s.exec(html)[1]);
  };
  assert.deepStrictEqual(viewData([]).sources, ['cart.2.js', 'cart.1.js', 'cart.ts']);
  assert.deepStrictEqual(viewData(['--drop-unreferenced', '--keep-names']).sources, ['cart.ts']);
});

test('a failing input is named from the add-on\'s error, and --help lists the flags', () => {
  const dir = tmpDir(dirs);
  const write = (name, map) => {
    const file = path.join(dir, name);
    fs.writeFileSync(file, JSON.stringify(map));
    return file;
  };
  const good = write('good.map', { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' });
  const cases = [
    ['a bad mappings text in a section of an index map', write('indexed.map', {
      version: 3, sections: [{ offset: { line: 0, column: 0 }, map: { version: 3, sources: ['a.js'], mappings: 'AA!A' } }],
    }), [], /: malformed mappings of section 0: VlqInvalidDigit at line 1, byte 3$/],
    ['a nested index map', write('nested.map', {
      version: 3, sections: [{ offset: { line: 0, column: 0 }, map: { version: 3, sections: [] } }],
    }), [], /not a valid source map: .*a section's map is an index map itself/],
  ];
  for (const [what, bad, flags, reason] of cases) {
    for (const maps of [[bad, good, good], [good, good, bad]]) {
      const r = cli(['merge', ...maps, ...flags]);
      assert.strictEqual(r.status, 1, what);
      assert.strictEqual(lines(r.stderr).length, 1, `${what}: ${r.stderr}`);
      assert.ok(r.stderr.startsWith(`vornik-sourcemap: ${bad}: `), `${what}: ${r.stderr}`);
      assert.match(lines(r.stderr)[0], reason, what);
    }
  }
  // A stale ignoreList entry is dropped with a warning that names the file;
  // --strict makes it the failure.
  const stale = write('ignoring.map', { ...JSON.parse(fs.readFileSync(good)), ignoreList: [4] });
  const warned = cli(['merge', good, stale, '--ignore-list']);
  assert.strictEqual(warned.status, 0, warned.stderr);
  assert.match(warned.stderr, /^vornik-sourcemap: warning: \S*ignoring\.map lists ignoreList entry 4, not below its 1 sources: the entry is dropped$/m);
  const refused = cli(['merge', good, stale, '--ignore-list', '--strict']);
  assert.strictEqual(refused.status, 1);
  assert.match(refused.stderr, /^vornik-sourcemap: \S*ignoring\.map lists ignoreList entry 4, not below its 1 sources: the entry is dropped\n$/);
  const help = cli(['--help']).stdout;
  for (const flag of ['--keep-names', '--drop-unreferenced', '--ignore-list', '--file <name>', '--strict']) {
    assert.match(help, new RegExp(`^  ${flag} `, 'm'), flag);
  }
});
