'use strict';
// Cross-check of the merged map against @jridgewell/remapping on the same chain
// (or tree).
//
// For every generated position of the merged map, both results are resolved
// with trace-mapping. Where they differ, the position's segment is traced
// through the chain (and, for a tree, through the maps loaded for its
// sources) twice, once by this add-on's rules and once by remapping's, and
// the first step where the two rules part names the class of the
// difference. Independently, every position of our result is checked
// against the outcome our rules predict, so a fault of the add-on shows as
// unexplained even where remapping happens to agree. `npm run crosscheck`
// (scripts/crosscheck.js) runs it on the corpus.
const { TraceMap, decodedMappings, originalPositionFor } = require('@jridgewell/trace-mapping');
const remappingModule = require('@jridgewell/remapping');
const { storedSourcePath } = require('../../lib/disk/source_path');
const { COLUMN, SOURCES_INDEX, SOURCE_LINE, SOURCE_COLUMN, NAMES_INDEX } = require('../../lib/vlq');

const remapping = remappingModule.default || remappingModule;

// Why our result and remapping's may differ at a position; docs/differences.md
// explains each class.
const CLASSES = {
  'kept-unmapped':
    'an earlier map has no segment on the line the position points into: we keep the segment with no original position, remapping drops it (so its result falls back to the segment before)',
  'before-first-segment':
    'the column lies before the first segment of its line in an earlier map: we take that first segment, remapping drops the segment',
  'equal-columns':
    'an earlier map has several segments at the looked-up column: we take the one our binary search meets first, remapping the first of them',
  'name-from-later-map':
    'the first transformation\'s map gives no name at the resolved position, a later map does: we keep names of the first map only, remapping keeps the later name',
  'source-path-form':
    'same position, source path written differently: we drop "file://", leading "/" and "." or empty components',
};

// ---------------------------------------------------------------------------
// Our rules, as docs/differences.md states them. How a source path is written is
// the add-on's own (storedSourcePath).

// The segment chosen for column `column` of a column-sorted line: an exact hit
// is the first one the binary search meets; otherwise the last segment before
// the column, or, before the line's first segment, that first segment.
function ourLookup(line, column) {
  const n = line.length;
  if (n === 0) return -1;
  let lo = 0;
  let hi = n;
  let size = n;
  while (lo < hi) {
    const mid = lo + (size >>> 1);
    const c = line[mid][COLUMN];
    if (c < column) lo = mid + 1;
    else if (c > column) hi = mid;
    else return mid;
    size = hi - lo;
  }
  return lo === 0 ? 0 : lo - 1;
}

// remapping's lookup (trace-mapping, greatest lower bound): an exact hit is
// the first segment with that column; before the first segment, nothing.
function theirLookup(line, column) {
  let lo = 0;
  let hi = line.length - 1;
  while (lo <= hi) {
    const mid = lo + ((hi - lo) >> 1);
    const c = line[mid][COLUMN];
    if (c === column) {
      let i = mid;
      while (i > 0 && line[i - 1][COLUMN] === column) i--;
      return i;
    }
    if (c < column) lo = mid + 1;
    else hi = mid - 1;
  }
  return lo - 1;
}

// ---------------------------------------------------------------------------
// One chain, or one tree: the chain's maps, then the maps loaded for the
// sources of the chain's result, and for theirs, and so on.

// A decoded input map: its JSON, its lines sorted by column (stable), the way
// both lookups see them. `k` is its place in the chain; a loaded map has
// none (Infinity) and `path`, the source it was loaded for.
function readChainMap(text, k = Infinity, path = null) {
  const json = JSON.parse(text);
  const lines = decodedMappings(new TraceMap(json));
  return { json, lines, k, path };
}

// The stored path of the source that segment `seg` of `node` names.
function sourceOf(node, seg) {
  const source = node.json.sources[seg[SOURCES_INDEX]];
  return typeof source === 'string' ? storedSourcePath(source, { importer: node.path }) : null;
}

// The map that a segment of `node` is looked up in next: the next map of the
// chain, or after the chain's last map the map loaded for its source; null
// where there is none.
function nextMap(walk, node, seg) {
  if (node.k < walk.chain.length - 1) return walk.chain[node.k + 1];
  return walk.loaded.get(sourceOf(node, seg)) ?? null;
}

// Follows segment `seg` of the last step's map through the chain and the
// tree with both rules. Stops at the first step where they part. Returns
// { ours, theirs, cls }: the outcome by our rules ({source, line, column,
// name} or null) and, when the rules part or the names differ, the class that
// explains it. With keepNames our name is the deepest one given, as theirs.
function traceBoth(walk, seg) {
  if (seg.length === 1) return { ours: null, cls: null };
  let node = walk.chain[0];
  let cur = seg;
  let theirName = seg.length === 5 ? node.json.names[seg[NAMES_INDEX]] : '';
  let cls = null;
  for (let next = nextMap(walk, node, cur); next !== null; next = nextMap(walk, node, cur)) {
    const line = next.lines[cur[SOURCE_LINE]] || [];
    const column = cur[SOURCE_COLUMN];
    const o = ourLookup(line, column);
    const t = theirLookup(line, column);
    if (o === -1) return { ours: null, cls: 'kept-unmapped' };
    if (o !== t) {
      if (t === -1) cls = 'before-first-segment';
      else if (line[o][COLUMN] === column && line[t][COLUMN] === column) cls = 'equal-columns';
      else cls = 'unexplained';
      // Our rules go on alone from here.
      return { ours: followOurs(walk, next, line[o], theirName), cls };
    }
    node = next;
    cur = line[o];
    if (cur.length === 1) return { ours: null, cls: null };
    if (cur.length === 5) theirName = node.json.names[cur[NAMES_INDEX]];
  }
  const ours = outcome(node, cur, walk.keepNames ? theirName : null);
  if (ours.name === null && theirName) cls = 'name-from-later-map';
  return { ours, cls };
}

// Our outcome for a segment found in `node`, followed through the maps after
// it; `kept` the name carried so far.
function followOurs(walk, node, found, kept) {
  let cur = found;
  let name = cur.length === 5 ? node.json.names[cur[NAMES_INDEX]] : kept;
  for (let next = nextMap(walk, node, cur); next !== null; next = nextMap(walk, node, cur)) {
    if (cur.length === 1) return null;
    const line = next.lines[cur[SOURCE_LINE]] || [];
    const o = ourLookup(line, cur[SOURCE_COLUMN]);
    if (o === -1) return null;
    node = next;
    cur = line[o];
    if (cur.length === 5) name = node.json.names[cur[NAMES_INDEX]];
  }
  return cur.length === 1 ? null : outcome(node, cur, walk.keepNames ? name : null);
}

// `kept`: with keepNames, the name that a later map gave where this one gives none.
function outcome(node, seg, kept = null) {
  return {
    source: sourceOf(node, seg),
    line: seg[SOURCE_LINE],
    column: seg[SOURCE_COLUMN],
    name: seg.length === 5 ? node.json.names[seg[NAMES_INDEX]] : (kept || null),
  };
}

function sameOutcome(a, b) {
  if (!a || !b) return a === b;
  return a.source === b.source && a.line === b.line && a.column === b.column && a.name === b.name;
}

// What trace-mapping resolves at a generated position, in a comparable form.
function resolved(trace, line, column) {
  const p = originalPositionFor(trace, { line: line + 1, column });
  return p.source === null ? null : { source: p.source, line: p.line - 1, column: p.column, name: p.name };
}

function describe(p) {
  return p === null ? 'unmapped' : `${p.source}:${p.line + 1}:${p.column}${p.name === null ? '' : ` (${p.name})`}`;
}

// Compares `ourText` (our merged map) with remapping's merge of `texts` (last
// step first). `tree`: the maps our merge loaded, by source path, and the
// loader remapping is given (for a chain, none); `keepNames` as given to
// ours. Returns counts per class and the unexplained differences.
function crossCheckTexts(texts, ourText, { loaded = new Map(), load = () => null, keepNames = false } = {}) {
  const walk = {
    chain: texts.map((text, k) => readChainMap(text, k)),
    loaded: new Map([...loaded].map(([source, text]) => [source, readChainMap(text, Infinity, source)])),
    keepNames,
  };
  const ourJson = JSON.parse(ourText);
  const ourTrace = new TraceMap(ourJson);
  const theirJson = JSON.parse(remapping(texts, load).toString());
  const theirTrace = new TraceMap(theirJson);
  const ourLines = decodedMappings(ourTrace);
  const report = { positions: 0, agree: 0, classes: {}, unexplained: [] };
  const unexplained = (what) => {
    report.unexplained.push(what);
  };
  const first = walk.chain[0].lines;

  checkGeneratedPositions(first, ourLines, unexplained);

  for (let l = 0; l < first.length; l++) {
    const line = first[l];
    for (let j = 0; j < line.length; j++) {
      const column = line[j][COLUMN];
      if (j > 0 && line[j - 1][COLUMN] === column) continue; // one position, resolved once
      report.positions++;
      const { ours: predicted, cls } = traceBoth(walk, line[j]);
      const ours = ourOutcome(ourJson, ourLines[l], column);
      const where = `${l + 1}:${column}`;
      if (!sameOutcome(ours, predicted)) {
        unexplained(`${where}: ours ${describe(ours)}, our rules give ${describe(predicted)}`);
        continue;
      }
      const o = resolved(ourTrace, l, column);
      const t = resolved(theirTrace, l, column);
      if (sameOutcome(o, t)) {
        report.agree++;
        continue;
      }
      let why = cls;
      if (!why && o && t && o.line === t.line && o.column === t.column && o.name === t.name &&
          storedSourcePath(t.source) === o.source) why = 'source-path-form';
      if (!why || why === 'unexplained' || !fits(why, o, t)) {
        unexplained(`${where}: ours ${describe(o)}, remapping ${describe(t)}`);
        continue;
      }
      report.classes[why] = (report.classes[why] || 0) + 1;
    }
  }
  checkContents(ourJson, theirJson, unexplained);
  report.extraSources = ourJson.sources.length - theirJson.sources.length;
  return report;
}

// The outcomes that a class can explain at one position.
function fits(why, o, t) {
  const samePlace = o && t && o.line === t.line && o.column === t.column;
  switch (why) {
    case 'kept-unmapped': return o === null;
    case 'name-from-later-map': return samePlace && o.source === t.source && o.name === null && t.name !== null;
    case 'source-path-form': return samePlace && o.name === t.name;
    default: return true;
  }
}

// Our segment at a position: the first with that column (lines are sorted).
function ourOutcome(json, line, column) {
  const segs = line || [];
  const i = theirLookup(segs, column);
  if (i === -1 || segs[i][COLUMN] !== column) return undefined;
  return segs[i].length === 1 ? null : {
    source: json.sources[segs[i][SOURCES_INDEX]],
    line: segs[i][SOURCE_LINE],
    column: segs[i][SOURCE_COLUMN],
    name: segs[i].length === 5 ? json.names[segs[i][NAMES_INDEX]] : null,
  };
}

// The merged map keeps the generated positions of the last step's map, one
// segment for each of its segments.
function checkGeneratedPositions(expected, actual, unexplained) {
  const count = Math.max(expected.length, actual.length);
  for (let l = 0; l < count; l++) {
    const a = (expected[l] || []).map((s) => s[COLUMN]).join(',');
    const b = (actual[l] || []).map((s) => s[COLUMN]).join(',');
    if (a !== b) {
      unexplained(`line ${l + 1}: generated columns ${b.slice(0, 60)} instead of ${a.slice(0, 60)}`);
      return;
    }
  }
}

// Every source that remapping's result gives content for has the same content
// in ours.
function checkContents(ourJson, theirJson, unexplained) {
  const ours = new Map();
  ourJson.sources.forEach((s, i) => ours.set(s, ourJson.sourcesContent[i]));
  theirJson.sources.forEach((s, i) => {
    const content = theirJson.sourcesContent && theirJson.sourcesContent[i];
    const key = storedSourcePath(s);
    if (!ours.has(key)) unexplained(`source ${s} missing from our sources`);
    else if (content != null && ours.get(key) !== content) unexplained(`content of ${s} differs`);
  });
}

// Merges with the add-on and cross-checks. `texts`: map texts, last step
// first; `options`: the merge options, of which the crosscheck's rules know
// `load` (given to remapping too) and `keepNames`.
function crossCheck(SourceMap, texts, options = {}) {
  if (options.load === undefined) {
    const ourText = SourceMap.mergeMaps(texts, options).toString();
    return crossCheckTexts(texts, ourText, { keepNames: Boolean(options.keepNames) });
  }
  const loaded = new Map();
  const recording = (source, context) => {
    const text = options.load(source, context);
    if (typeof text === 'string') loaded.set(source, text);
    return text;
  };
  const ourText = SourceMap.mergeMaps(texts, { ...options, load: recording }).toString();
  return crossCheckTexts(texts, ourText, { loaded, load: options.load, keepNames: Boolean(options.keepNames) });
}

module.exports = { CLASSES, crossCheck };
