#!/usr/bin/env node
'use strict';
// The README's picture of the view page: the page for the example chain
// (examples/cart.3.js, made by tsc, Babel, terser) with one segment of the
// minified output hovered, saved as docs/view.png.
//   node scripts/view-screenshot.js [out.png]
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { loadTarget } = require('../lib/cli/target');
const { readRules } = require('../lib/disk/read');
const { renderPage } = require('../lib/cli/view');
const { runWithBrowser } = require('../tests/tools/view_browser');

const ROOT = path.join(__dirname, '..');
// `formatCents(t.subtotalCents())` in receipt(): cart.ts line 55.
const HOVERED = { line: 1, column: 3092 };

runWithBrowser('vornik-view-', async (browser, dir) => {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'docs', 'view.png'));
  const page = path.join(dir, 'cart.3.js.view.html');
  const cwd = process.cwd();
  process.chdir(ROOT); // paths on the page as a user in the repository sees them
  try {
    fs.writeFileSync(page, renderPage(await loadTarget('examples/cart.3.js', readRules({ start: 'examples/cart.3.js' }), {}, { withCode: true })));
  } finally {
    process.chdir(cwd);
  }
  const tab = await browser.newPage({ viewport: { width: 1200, height: 480 } });
  await tab.goto(pathToFileURL(page).href);
  // The go-to box brings the segment into sight (and keeps it: Escape lets go).
  await tab.locator('#goto').fill(`${HOVERED.line}:${HOVERED.column}`);
  await tab.locator('#goto').press('Enter');
  await tab.keyboard.press('Escape');
  await tab.locator('#goto').fill('');
  await tab.locator('#goto').blur();
  await tab.locator(`.seg[data-gen-line="${HOVERED.line}"][data-gen-column="${HOVERED.column}"]`).first().hover();
  await tab.locator('.orig-hl').waitFor();
  fs.mkdirSync(path.dirname(out), { recursive: true });
  await tab.screenshot({ path: out });
  console.log(`${path.relative(process.cwd(), out)}: ${fs.statSync(out).size} bytes`);
});
