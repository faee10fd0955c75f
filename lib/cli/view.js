'use strict';
// The view command: one self-contained HTML page that shows a merged map, the
// generated code beside the original sources. The page's template, style and
// scripts are in view_page/ and are inlined here, with the VLQ codec (../vlq.js);
// the map goes in as JSON, and the page decodes its mappings itself, as far as
// it shows them.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { spawn } = require('node:child_process');
const { UsageError } = require('./errors');
const { STDIN, STDIN_LABEL, writeOutput } = require('./input');
const { printable } = require('./terminal');
const { display } = require('../disk/read');
const { SOURCES_INDEX, forEachSegment } = require('../vlq');

// The page's scripts, in this order: each uses what those before it define.
const SCRIPTS = ['../vlq.js', 'view_page/decoder.js', 'view_page/rows.js', 'view_page/window.js', 'view_page/page.js'];

function pagePart(name) {
  return fs.readFileSync(path.join(__dirname, name), 'utf8');
}

// Segments in all, with an original position, and with one in an
// intermediate file; and the segments of each source.
function countSegments(map, intermediate) {
  const counts = { segments: 0, mapped: 0, intermediate: 0, perSource: new Array(map.sources.length).fill(0) };
  forEachSegment(map.mappings, (fields, length) => {
    counts.segments++;
    if (length < 4) return;
    const source = fields[SOURCES_INDEX];
    counts.mapped++;
    counts.perSource[source]++;
    if (intermediate.has(source)) counts.intermediate++;
  });
  return counts;
}

function pageData(target) {
  const { map, generated } = target;
  const sources = map.sources.map((s) => (s === null ? null : String(s)));
  const intermediates = sources.flatMap((s, i) => (target.intermediates.includes(s) ? [i] : []));
  // The map's contents, or the file on disk where the map carries none; an
  // intermediate file keeps its note (no segment leads into it).
  const intermediate = new Set(intermediates);
  const contents = sources.map((_, i) => (intermediate.has(i) ? { text: null, file: null } : target.contentOf(i)));
  return {
    generated: {
      name: generated.path === null ? null : display(generated.path),
      code: typeof generated.code === 'string' ? generated.code : null,
    },
    chain: target.chain,
    warnings: target.warnings,
    mappings: map.mappings,
    sources,
    sourcesContent: contents.map(({ text }) => text),
    // The files on disk that stand in for contents, by source index.
    fromDisk: Object.fromEntries(contents.flatMap(({ file }, i) => (file === null ? [] : [[i, display(file)]]))),
    names: Array.isArray(map.names) ? map.names : [],
    intermediates,
    counts: countSegments(map, new Set(intermediates)),
  };
}

// JSON that can stand inside a <script> element: no '<', so no '</script>'
// and no '<!--' (each '<' is inside a string, where \u003c means the same).
function scriptJson(value) {
  return JSON.stringify(value).replace(/</g, '\\u003c');
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

// The whole page, as one HTML text.
function renderPage(target) {
  const data = pageData(target);
  const parts = {
    title: escapeHtml(`${data.generated.name ?? target.chain[0] ?? 'map'}: source map view`),
    style: pagePart('view_page/page.css'),
    data: scriptJson(data),
    script: `(() => {\n'use strict';\n${SCRIPTS.map(pagePart).join('\n')}\n})();`,
  };
  return pagePart('view_page/page.html').replace(/\{\{(\w+)\}\}/g, (_, key) => parts[key]);
}

// <generated file>.view.html, or <map without .map>.view.html, in the
// working folder.
function defaultOutput(target) {
  const from = target.generated.path ?? (target.chain[0] === STDIN_LABEL ? null : target.chain[0]);
  const base = from === null || from === undefined ? 'stdin' : path.basename(from).replace(/\.map$/, '');
  return `${base}.view.html`;
}

// The platform's program that opens a file: URL in its usual application,
// and its arguments. None goes through a shell, and the URL is one argument:
// on Windows, rundll32 hands it to the URL handler as it is, where cmd's
// `start` would read an "&" in a file name as the end of a command.
function opener(url, platform = process.platform) {
  if (platform === 'darwin') return { command: 'open', args: [url] };
  if (platform === 'win32') return { command: 'rundll32.exe', args: ['url.dll,FileProtocolHandler', url] };
  return { command: 'xdg-open', args: [url] };
}

// Starts the opener (`how`, as opener gives it) on `url` and leaves it
// running; true once it started, false (said in one line) when it could not
// be started.
function openPage(url, name, how = opener(url)) {
  const { command, args } = how;
  return new Promise((resolve) => {
    const child = spawn(command, args, { detached: true, stdio: 'ignore' });
    child.once('error', (err) => {
      const line = `could not open the page with ${command} (${err.code || err.message}); open ${url} yourself`;
      process.stderr.write(`${name}: ${printable(line)}\n`);
      resolve(false);
    });
    child.once('spawn', () => {
      child.unref();
      resolve(true);
    });
  });
}

async function runView(target, { output = null, open = false, name = 'vornik-sourcemap' } = {}) {
  const file = output ?? defaultOutput(target);
  if (file === STDIN && open) throw new UsageError('--open needs a page file: give -o <page.html>');
  writeOutput(file, renderPage(target));
  if (open) {
    const url = pathToFileURL(path.resolve(file)).href;
    process.stdout.write(`${printable(url)}\n`);
    await openPage(url, name);
  }
  return file;
}

module.exports = { renderPage, runView, opener, openPage };
