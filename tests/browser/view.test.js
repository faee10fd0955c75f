'use strict';
// The view page in a real browser (Debian's chromium, headless): hovering a
// segment of the minified output of the example chain highlights the
// original position that lookup gives, and a long minified line is shown in
// windows of rows. A screenshot goes to test-artifacts/ (git-ignored).
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { TraceMap, originalPositionFor, decodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMapGenerator } = require('source-map');
const { SourceMap } = require('../..');
const { launch } = require('../tools/view_browser');

const ROOT = path.join(__dirname, '..', '..');
const CLI = path.join(ROOT, 'bin', 'vornik-sourcemap.js');
const EXAMPLE = path.join(ROOT, 'examples', 'cart.3.js');
const ARTIFACTS = path.join(ROOT, 'test-artifacts');

function cli(...args) {
  const r = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', cwd: ROOT });
  assert.strictEqual(r.status, 0, r.stderr);
  return r.stdout;
}

const dirs = [];
let browser = null;
test.before(async () => {
  browser = await launch();
});
test.after(async () => {
  if (browser !== null) await browser.close();
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

// Writes the page with the command line; returns its file:// URL.
function writePage(target) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-view-'));
  dirs.push(dir);
  const page = path.join(dir, 'page.html');
  cli('view', target, '-o', page);
  assert.ok(fs.existsSync(page), page);
  return pathToFileURL(page).href;
}

// A tab on the page that notes every request and every script error.
async function openPage(url) {
  const tab = await browser.newPage({ viewport: { width: 1280, height: 600 } });
  const seen = { requests: [], errors: [] };
  tab.on('request', (r) => seen.requests.push(r.url()));
  tab.on('pageerror', (e) => seen.errors.push(e.message));
  tab.on('console', (m) => m.type() === 'error' && seen.errors.push(m.text()));
  await tab.goto(url);
  await tab.waitForSelector('html[data-first-paint]');
  return { tab, seen };
}

const frame = (tab) => tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// Scrolls the generated pane with the mouse wheel until the segment that
// starts at line:column (1-based) is in sight, then hovers it.
async function hoverSegment(tab, line, column) {
  const pane = await tab.locator('#generated').boundingBox();
  const span = tab.locator(`#generated .seg[data-gen-line="${line}"][data-gen-column="${column}"]`).first();
  await tab.mouse.move(pane.x + pane.width / 2, pane.y + pane.height / 2);
  for (let i = 0; i < 400; i++) {
    const box = (await span.count()) > 0 ? await span.boundingBox() : null;
    if (box !== null && box.y >= pane.y && box.y + box.height <= pane.y + pane.height) break;
    // Up while the segments in sight all start after it (one line here).
    const first = await tab.locator('#generated').evaluate((p) => {
      const top = p.getBoundingClientRect().top;
      return [...p.querySelectorAll('.seg')].find((s) => s.getBoundingClientRect().top >= top)?.dataset.genColumn;
    });
    await tab.mouse.wheel(0, Number(first) > column ? -120 : 120);
    await frame(tab);
  }
  await span.hover();
  await frame(tab);
}

// What the page highlights: the segments in the generated pane, the mark in
// the original pane (null when there is none) and the source shown.
function highlighted(tab) {
  return tab.evaluate(() => {
    const inSight = (el, pane) => {
      const a = el.getBoundingClientRect();
      const b = pane.getBoundingClientRect();
      return a.top >= b.top && a.bottom <= b.bottom;
    };
    const mark = document.querySelector('#original .orig-hl');
    const picker = document.getElementById('source-picker');
    return {
      segments: [...document.querySelectorAll('#generated .seg.hl')].map((s) => ({ ...s.dataset })),
      original: mark === null ? null : { ...mark.dataset, inSight: inSight(mark, document.getElementById('original')) },
      shown: picker.options[picker.selectedIndex].textContent,
      status: { ...document.getElementById('status').dataset },
    };
  });
}

const exampleMap = JSON.parse(SourceMap.mergeMaps(
  ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => fs.readFileSync(path.join(ROOT, 'examples', f), 'utf8')),
).toString());
const exampleCode = fs.readFileSync(EXAMPLE, 'utf8');
const exampleSegments = decodedMappings(new TraceMap(exampleMap))[0];

// Segments of the minified line (1-based columns where they start): the
// first with an original position, the one of `formatCents(t.subtotalCents`
// in receipt(), far down cart.ts, the last of the line, and one without an
// original position.
const mapped = exampleSegments.filter((s) => s.length >= 4);
const HOVERED = [
  { about: 'first mapped segment', column: mapped[0][0] + 1 },
  { about: 'formatCents in receipt()', column: exampleCode.indexOf('formatCents(t.subtotalCents') + 1 },
  { about: 'last segment of the line', column: exampleSegments[exampleSegments.length - 1][0] + 1 },
  { about: 'a Babel helper, no original position', column: exampleSegments.find((s) => s.length === 1 && s[0] > 100)[0] + 1 },
];

test('view: hovering a segment of the minified example highlights the original position that lookup gives', async () => {
  const url = writePage(EXAMPLE);
  const { tab, seen } = await openPage(url);
  const traced = new TraceMap(exampleMap);
  const looked = JSON.parse(cli('lookup', EXAMPLE, ...HOVERED.map((h) => `1:${h.column}`), '--json'));
  for (const [k, { about, column }] of HOVERED.entries()) {
    await hoverSegment(tab, 1, column);
    const got = await highlighted(tab);
    const want = originalPositionFor(traced, { line: 1, column: column - 1 });
    assert.ok(got.segments.length > 0, `${about}: no segment highlighted`);
    for (const s of got.segments) assert.deepStrictEqual([s.genLine, s.genColumn], ['1', String(column)], about);
    assert.strictEqual(got.status.genColumn, String(column), about);
    if (want.source === null) {
      assert.strictEqual(looked[k].original, null, `${about}: lookup`);
      assert.strictEqual(got.original, null, about);
      assert.strictEqual(got.status.source, undefined, about);
      continue;
    }
    const expected = { source: want.source, line: String(want.line), column: String(want.column + 1) };
    const o = looked[k].original;
    assert.deepStrictEqual({ source: o.source, line: String(o.line), column: String(o.column) }, expected, `${about}: lookup`);
    assert.deepStrictEqual(got.original, { ...expected, inSight: true }, about);
    assert.deepStrictEqual(
      { source: got.status.source, line: got.status.origLine, column: got.status.origColumn }, expected, `${about}: status`);
    assert.strictEqual(got.segments[0].source, want.source, about);
    assert.strictEqual(got.shown, want.source, about);
  }
  // The picture of the last mapped one hovered, for whoever reads the run.
  await hoverSegment(tab, 1, HOVERED[1].column);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await tab.screenshot({ path: path.join(ARTIFACTS, 'view.png') });
  assert.deepStrictEqual(seen.requests, [url], 'the page loads nothing but itself');
  assert.deepStrictEqual(seen.errors, []);
  await tab.close();
});

test('view: counts, the source list with the intermediate files, and a click that keeps a highlight', async () => {
  const { tab, seen } = await openPage(writePage(EXAMPLE));
  const counts = await tab.evaluate(() => ['segments', 'mapped', 'intermediate'].map((k) => document.getElementById(`count-${k}`).textContent));
  assert.deepStrictEqual(counts, [String(exampleSegments.length), String(mapped.length), '0']);
  const list = await tab.locator('#sources li').evaluateAll((lis) => lis.map((li) => [li.querySelector('.name').textContent, li.classList.contains('intermediate')]));
  assert.deepStrictEqual(list, [['cart.2.js', true], ['cart.1.js', true], ['cart.ts', false]]);

  // cart.2.js has empty contents in the merged map: a note instead of text.
  await tab.locator('#sources li', { hasText: 'cart.2.js' }).click();
  assert.match(await tab.locator('#original-note').textContent(), /cart\.2\.js is an intermediate file/);
  assert.strictEqual(await tab.locator('#original .row').count(), 0);

  // A click keeps the highlight while the mouse goes over other segments.
  await hoverSegment(tab, 1, HOVERED[1].column);
  await tab.locator(`#generated .seg[data-gen-column="${HOVERED[1].column}"]`).first().click();
  await hoverSegment(tab, 1, HOVERED[2].column);
  assert.strictEqual((await highlighted(tab)).status.genColumn, String(HOVERED[1].column));
  await tab.keyboard.press('Escape');
  await hoverSegment(tab, 1, HOVERED[0].column);
  assert.strictEqual((await highlighted(tab)).status.genColumn, String(HOVERED[0].column));
  assert.deepStrictEqual(seen.errors, []);
  await tab.close();
});

// One generated line of 400,000 characters, a segment every 4 characters,
// from an original of 2,000 lines; the map beside it.
function longLineChain() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-view-long-'));
  dirs.push(dir);
  const lines = Array.from({ length: 2000 }, (_, i) => `const value${i} = ${i};`);
  const generator = new SourceMapGenerator({ file: 'long.js' });
  for (let col = 0; col < 400000; col += 4) {
    const line = (col / 4) % lines.length;
    generator.addMapping({ generated: { line: 1, column: col }, original: { line: line + 1, column: 6 }, source: 'long.src.js' });
  }
  generator.setSourceContent('long.src.js', lines.join('\n'));
  const file = path.join(dir, 'long.js');
  fs.writeFileSync(file, `${'abc;'.repeat(100000)}\n//# sourceMappingURL=long.js.map\n`);
  fs.writeFileSync(`${file}.map`, generator.toString());
  return { file, map: JSON.parse(generator.toString()) };
}

test('view: a long minified line is shown in windows of rows, and the go-to box finds a far position', async () => {
  const { file, map } = longLineChain();
  const { tab, seen } = await openPage(writePage(file));
  const rows = await tab.locator('#generated .row').count();
  assert.ok(rows > 0 && rows < 200, `${rows} rows in the document for a line of thousands of rows`);
  const column = 312345;
  await tab.locator('#goto').fill(`1:${column}`);
  await tab.locator('#goto').press('Enter');
  await frame(tab);
  const got = await highlighted(tab);
  const want = originalPositionFor(new TraceMap(map), { line: 1, column: column - 1 });
  assert.ok(got.segments.length > 0);
  assert.strictEqual(got.segments[0].genColumn, String(Math.floor((column - 1) / 4) * 4 + 1));
  assert.deepStrictEqual(got.original,
    { source: want.source, line: String(want.line), column: String(want.column + 1), inSight: true });
  assert.deepStrictEqual(seen.errors, []);
  await tab.close();
});

test('view: source text with </script> and <!-- stays text on the page', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-view-script-'));
  dirs.push(dir);
  const original = 'const a = "</script><script>window.broken = 1</script>"; <!-- x';
  const file = path.join(dir, 'out.js');
  fs.writeFileSync(file, 'const a=1;\n//# sourceMappingURL=out.js.map\n');
  fs.writeFileSync(`${file}.map`, JSON.stringify({
    version: 3, file: 'out.js', sources: ['in.js'], sourcesContent: [original], names: [], mappings: 'AAAA',
  }));
  const { tab, seen } = await openPage(writePage(file));
  assert.strictEqual(await tab.evaluate(() => window.broken), undefined);
  const shown = await tab.locator('#original .row').first().evaluate((row) => row.lastChild.textContent);
  assert.strictEqual(shown, original);
  assert.deepStrictEqual(seen.errors, []);
  await tab.close();
});
