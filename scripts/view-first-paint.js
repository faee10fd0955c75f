#!/usr/bin/env node
'use strict';
// Time to first paint of the view page on a large chain, in headless
// chromium: from the start of navigation to the frame after the page's first
// windows of rows are in the document (the page's 'view-first-paint' mark),
// beside the browser's own first-contentful-paint. Then the time to show the
// last line of the generated code (go-to box), which decodes the mappings up
// to the end.
//   node scripts/view-first-paint.js [<output.js or map>] [runs]
// Default: corpus/bundle-5mb-3-steps/babel.3.js (npm run corpus makes it).
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { loadTarget } = require('../lib/cli/target');
const { readRules } = require('../lib/disk/read');
const { renderPage } = require('../lib/cli/view');
const { runWithBrowser } = require('../tests/tools/view_browser');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(browser, url) {
  const tab = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await tab.goto(url, { waitUntil: 'load', timeout: 120000 });
  await tab.waitForSelector('html[data-first-paint]', { timeout: 120000 });
  const times = await tab.evaluate(() => {
    const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
    return { window: at('view-first-window'), paint: at('view-first-paint'), fcp: at('first-contentful-paint') };
  });
  const lastLine = await tab.evaluate(() => {
    const box = document.getElementById('goto');
    const count = Number(document.documentElement.dataset.generatedLines);
    box.value = `${count}:1`;
    const start = performance.now();
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    return performance.now() - start;
  });
  await tab.close();
  return { ...times, lastLine };
}

runWithBrowser('vornik-view-paint-', async (browser, dir) => {
  const file = process.argv[2] || path.join(__dirname, '..', 'corpus', 'bundle-5mb-3-steps', 'babel.3.js');
  const runs = Number(process.argv[3] || 5);
  let started = Date.now();
  const target = await loadTarget(file, readRules({ start: file }), {}, { withCode: true });
  const loadMs = Date.now() - started;
  started = Date.now();
  const html = renderPage(target);
  const renderMs = Date.now() - started;
  const page = path.join(dir, 'page.html');
  fs.writeFileSync(page, html);
  const code = target.generated.code ?? '';
  console.log(`${file}: generated ${(code.length / 1e6).toFixed(1)} MB, map ${(target.mapText.length / 1e6).toFixed(1)} MB, page ${(html.length / 1e6).toFixed(1)} MB`);
  console.log(`merging the chain ${loadMs} ms, writing the page ${renderMs} ms (node)`);
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await measure(browser, pathToFileURL(page).href));
  const line = (label, key) => console.log(`${label}: median ${median(results.map((r) => r[key])).toFixed(0)} ms  (runs: ${results.map((r) => r[key].toFixed(0)).join(', ')})`);
  line('first paint of the page (view-first-paint mark)', 'paint');
  line('first windows in the document (view-first-window mark)', 'window');
  line('first-contentful-paint (browser)', 'fcp');
  line('go to the last line of the generated code', 'lastLine');
});
