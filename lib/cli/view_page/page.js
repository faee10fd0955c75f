// The page: the generated code on the left, an original source on the right,
// each in a RowWindow. Hovering a segment of the generated code highlights it
// and its original position; a click keeps the highlight until the next click
// or Escape. Highlighted elements carry their positions, 1-based:
//   .seg.hl       data-gen-line, data-gen-column, data-source, data-orig-line, data-orig-column
//   .orig-hl      data-source, data-line, data-column
//   #status       the same as .seg.hl, also while the source has no content to show
/* global MappingsDecoder, lineOffsets, cutRows, rowOf, RowWindow -- decoder.js, rows.js and window.js, inlined before */
const data = JSON.parse(document.getElementById('view-data').textContent);
const decoder = new MappingsDecoder(data.mappings);
const intermediate = new Set(data.intermediates);
const byId = (id) => document.getElementById(id);
const genPane = byId('generated');
const origPane = byId('original');
const picker = byId('source-picker');
const sourceItems = [];
const state = { active: -1, activeLine: -1, pinned: false, original: null, source: -1 };
const texts = new Map(); // source index -> { lines, rows }

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// Characters of the monospace rows that fit across a pane.
function rowWidth(pane) {
  const probe = el('div', 'row');
  const sample = el('span', '', 'M'.repeat(50));
  probe.append(el('span', 'ln', '0'), sample);
  probe.style.visibility = 'hidden';
  pane.appendChild(probe);
  const charWidth = sample.getBoundingClientRect().width / 50 || 7;
  const room = probe.clientWidth - probe.firstChild.getBoundingClientRect().width;
  probe.remove();
  return Math.max(40, Math.floor(room / charWidth) - 1);
}

function gutter(row, rows) {
  const first = rows.rowStart[row] === 0;
  return el('span', 'ln', first ? String(rows.rowLine[row] + 1) : '↪');
}

// Generated code.

const generated = data.generated.code === null ? null : { code: data.generated.code, lines: lineOffsets(data.generated.code) };

function segmentSpan(i, line, text) {
  const span = el('span', 'seg', text);
  const src = decoder.src[i];
  span.classList.add(src < 0 ? 'unmapped' : intermediate.has(src) ? 'inter' : `c${i % 6}`);
  if (i === state.active) span.classList.add('hl');
  const d = span.dataset;
  d.seg = i;
  d.genLine = line + 1;
  d.genColumn = decoder.col[i] + 1;
  if (src >= 0) {
    d.source = data.sources[src];
    d.origLine = decoder.oline[i] + 1;
    d.origColumn = decoder.ocol[i] + 1;
    if (decoder.name[i] >= 0) d.name = data.names[decoder.name[i]];
  }
  return span;
}

function renderGeneratedRow(r) {
  const rows = generated.rows;
  const line = rows.rowLine[r];
  const from = rows.rowStart[r];
  const to = rows.rowEnd[r];
  const base = generated.lines.starts[line];
  const code = generated.code;
  const row = el('div', 'row');
  row.appendChild(gutter(r, rows));
  const piece = (a, b) => code.slice(base + a, base + b);
  decoder.ensure(line, to);
  let i = decoder.find(line, from);
  if (i < 0) i = decoder.range(line)[0];
  let at = from;
  while (at < to) {
    if (i >= decoder.range(line)[1] || decoder.col[i] >= to) {
      row.appendChild(document.createTextNode(piece(at, to)));
      break;
    }
    if (decoder.col[i] > at) {
      row.appendChild(document.createTextNode(piece(at, decoder.col[i])));
      at = decoder.col[i];
    }
    const end = Math.min(to, decoder.endOf(line, i));
    row.appendChild(segmentSpan(i, line, piece(at, end)));
    at = end;
    // The next segment that starts further on (the first of equal columns is the one shown).
    for (i++; i < decoder.range(line)[1] && decoder.col[i] < end; i++);
  }
  return row;
}

// Original sources.

function hasText(src) {
  const content = data.sourcesContent[src];
  return typeof content === 'string' && content !== '';
}

// A source's text cut into lines, on first use; null without contents.
function sourceText(src) {
  if (!hasText(src)) return null;
  if (!texts.has(src)) {
    const content = data.sourcesContent[src];
    texts.set(src, { content, lines: lineOffsets(content), rows: null });
  }
  return texts.get(src);
}

const TOKEN = /[\w$]+|\s+|[^\w$\s]/y;

function renderOriginalRow(r) {
  const text = sourceText(state.source);
  const rows = text.rows;
  const line = rows.rowLine[r];
  const from = rows.rowStart[r];
  const to = rows.rowEnd[r];
  const base = text.lines.starts[line];
  const piece = (a, b) => text.content.slice(base + a, base + b);
  const row = el('div', 'row');
  row.appendChild(gutter(r, rows));
  const o = state.original;
  if (o === null || o.source !== state.source || o.line !== line) {
    row.appendChild(document.createTextNode(piece(from, to)));
    return row;
  }
  row.classList.add('hl-line');
  const length = text.lines.ends[line] - base;
  const lastRow = to === length;
  if (o.column < from || (o.column >= to && !lastRow)) {
    row.appendChild(document.createTextNode(piece(from, to)));
    return row;
  }
  const whole = piece(0, length);
  TOKEN.lastIndex = o.column;
  const token = o.column < length ? TOKEN.exec(whole) : null;
  const end = token === null ? o.column : Math.min(to, o.column + token[0].length);
  const mark = el('span', 'orig-hl', piece(Math.min(o.column, to), end));
  if (o.column >= length) mark.classList.add('past-end');
  Object.assign(mark.dataset, { source: data.sources[o.source], line: o.line + 1, column: o.column + 1 });
  row.append(document.createTextNode(piece(from, Math.min(o.column, to))), mark, document.createTextNode(piece(end, to)));
  return row;
}

function noteFor(src) {
  const name = data.sources[src];
  if (intermediate.has(src)) {
    return `${name} is an intermediate file of the chain: the merged map keeps it in its sources, with empty contents, so there is no text to show.`;
  }
  return `The map has no contents for ${name}.`;
}

function showSource(src) {
  state.source = src;
  picker.value = String(src);
  sourceItems.forEach((li, i) => li.classList.toggle('current', i === src));
  const text = sourceText(src);
  const note = byId('original-note');
  if (text === null) {
    note.textContent = noteFor(src);
    note.hidden = false;
    origWindow.setRows(0);
    return;
  }
  const file = data.fromDisk[src];
  note.textContent = file === undefined ? '' : `The map has no contents for ${data.sources[src]}: shown from ${file} on disk.`;
  note.hidden = file === undefined;
  if (text.rows === null) text.rows = cutRows(text.lines, origWidth);
  origWindow.setRows(text.rows.count);
}

// Highlighting.

function activate(i, line) {
  state.active = i;
  state.activeLine = line;
  genPane.querySelectorAll('.seg.hl').forEach((n) => n.classList.remove('hl'));
  genPane.querySelectorAll(`.seg[data-seg="${i}"]`).forEach((n) => n.classList.add('hl'));
  const src = decoder.src[i];
  state.original = src < 0 ? null : { source: src, line: decoder.oline[i], column: decoder.ocol[i] };
  if (src >= 0 && src !== state.source) showSource(src);
  else if (hasText(state.source)) origWindow.render();
  const text = src < 0 ? null : sourceText(src);
  if (text !== null && state.original.line < text.lines.starts.length) {
    origWindow.reveal(rowOf(text.rows, state.original.line, state.original.column));
  }
  showStatus(i, line);
}

function showStatus(i, line) {
  const status = byId('status');
  const at = `${line + 1}:${decoder.col[i] + 1}`;
  const src = decoder.src[i];
  status.replaceChildren();
  for (const key of Object.keys(status.dataset)) delete status.dataset[key];
  Object.assign(status.dataset, { genLine: line + 1, genColumn: decoder.col[i] + 1 });
  if (src < 0) {
    status.append('Generated ', el('b', '', at), ' has no original position.');
    return;
  }
  const o = state.original;
  Object.assign(status.dataset, { source: data.sources[src], origLine: o.line + 1, origColumn: o.column + 1 });
  const name = decoder.name[i] >= 0 ? ` (${data.names[decoder.name[i]]})` : '';
  status.append('Generated ', el('b', '', at), ' → ', el('b', '', `${data.sources[src]}:${o.line + 1}:${o.column + 1}`), name);
  if (intermediate.has(src)) status.append(': an intermediate file of the chain');
  if (state.pinned) status.append(' · kept (click again or Escape to let go)');
}

function segmentAt(event) {
  const span = event.target.closest('.seg');
  return span === null ? null : { i: Number(span.dataset.seg), line: Number(span.dataset.genLine) - 1 };
}

// Header, source list, picker.

function fillHeader() {
  byId('title').textContent = data.generated.name ?? data.chain[0] ?? 'source map';
  byId('count-segments').textContent = data.counts.segments.toLocaleString('en');
  byId('count-mapped').textContent = data.counts.mapped.toLocaleString('en');
  byId('count-intermediate').textContent = data.counts.intermediate.toLocaleString('en');
  byId('chain').textContent = `Maps merged, last step first: ${data.chain.join(' ← ')}`;
  byId('warnings').append(...data.warnings.map((w) => el('li', '', w)));
  byId('generated-title').textContent = `Generated: ${data.generated.name ?? '(file not known)'}`;
}

function fillSources() {
  const list = byId('sources');
  const options = document.createDocumentFragment();
  const items = document.createDocumentFragment();
  data.sources.forEach((name, i) => {
    const label = name ?? '(no name)';
    const option = el('option', '', label);
    option.value = String(i);
    options.appendChild(option);
    const li = el('li');
    li.dataset.sourceIndex = i;
    li.append(el('span', 'n', data.counts.perSource[i].toLocaleString('en')), el('span', 'name', label));
    if (intermediate.has(i)) {
      li.classList.add('intermediate');
      li.appendChild(el('span', 'badge', 'intermediate'));
    } else if (!hasText(i)) {
      li.appendChild(el('span', 'badge empty', 'no contents'));
    }
    if (data.fromDisk[i] !== undefined) li.appendChild(el('span', 'badge disk', 'from disk'));
    sourceItems.push(li);
    items.appendChild(li);
  });
  picker.appendChild(options);
  list.appendChild(items);
  list.addEventListener('click', (e) => {
    const li = e.target.closest('li');
    if (li !== null) showSource(Number(li.dataset.sourceIndex));
  });
  picker.addEventListener('change', () => showSource(Number(picker.value)));
}

// The source shown first: the one with the most segments that has contents.
function firstSource() {
  let best = -1;
  data.sources.forEach((_, i) => {
    if (hasText(i) && (best < 0 || data.counts.perSource[i] > data.counts.perSource[best])) best = i;
  });
  return best < 0 ? 0 : best;
}

fillHeader();
fillSources();
const genWindow = new RowWindow(genPane, renderGeneratedRow);
const origWindow = new RowWindow(origPane, renderOriginalRow);
let origWidth = rowWidth(origPane);
if (generated === null) {
  const note = el('p', 'note', 'The generated file is not known (a map given on its own whose file is not beside it): only the sources can be shown.');
  genPane.before(note);
} else {
  generated.rows = cutRows(generated.lines, rowWidth(genPane));
  genWindow.setRows(generated.rows.count);
  document.documentElement.dataset.generatedLines = generated.lines.starts.length;
}
if (data.sources.length > 0) showSource(firstSource());

genPane.addEventListener('mouseover', (e) => {
  const at = segmentAt(e);
  if (at !== null && !state.pinned && at.i !== state.active) activate(at.i, at.line);
});
genPane.addEventListener('click', (e) => {
  const at = segmentAt(e);
  if (at === null) return;
  state.pinned = !(state.pinned && at.i === state.active);
  activate(at.i, at.line);
});
// "line:column" typed in the go-to box: that position in sight, its segment kept.
byId('goto').addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || generated === null) return;
  const m = /^\s*(\d+)\s*[:,\s]\s*(\d+)\s*$/.exec(e.target.value);
  const line = m === null ? -1 : Number(m[1]) - 1;
  const column = m === null ? -1 : Number(m[2]) - 1;
  const status = byId('status');
  if (line < 0 || column < 0 || line >= generated.lines.starts.length) {
    status.textContent = `Not a position of the generated code: ${e.target.value} (line:column, from 1)`;
    return;
  }
  genWindow.reveal(rowOf(generated.rows, line, column));
  const i = decoder.find(line, column);
  if (i < 0) {
    status.textContent = `No segment at or before ${line + 1}:${column + 1}.`;
    return;
  }
  state.pinned = true;
  activate(i, line);
});
document.addEventListener('keydown', (e) => {
  if (e.key === 'Escape' && state.pinned) {
    state.pinned = false;
    if (state.active >= 0) showStatus(state.active, state.activeLine);
  }
});

// A new pane width cuts the rows anew; the top line stays in sight.
let resizing = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizing);
  resizing = setTimeout(() => {
    if (generated !== null) {
      const line = generated.rows.rowLine[Math.floor(genWindow.topRow())] ?? 0;
      generated.rows = cutRows(generated.lines, rowWidth(genPane));
      genWindow.setRows(generated.rows.count);
      genWindow.reveal(generated.rows.firstRow[line]);
    }
    origWidth = rowWidth(origPane);
    texts.forEach((text) => { text.rows = null; });
    if (data.sources.length > 0) showSource(state.source);
  }, 150);
});

// The first window is in the document now; the mark after the next frame is
// the time to first paint that scripts/view-first-paint.js reads.
performance.mark('view-first-window');
requestAnimationFrame(() => setTimeout(() => {
  performance.mark('view-first-paint');
  document.documentElement.dataset.firstPaint = performance.getEntriesByName('view-first-paint')[0].startTime.toFixed(1);
}, 0));
