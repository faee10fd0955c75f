'use strict';
// A plain reference, for the tests, of the lookup that honours range segments
// (ECMA-426's range mappings proposal): a range segment maps each position
// after it, up to the next segment of its map, newlines included, to its
// original position moved by the same distance, by columns on its own line,
// by lines (the column kept) on the lines after it. Elsewhere the lookup is
// the merge's own: the segment a binary search of fixed probes meets at the
// column, else the last one before it, else the line's first.
const { decodeMappings, COLUMN, SOURCES_INDEX, SOURCE_LINE, SOURCE_COLUMN, NAMES_INDEX } = require('../../lib/vlq');

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// For each line of a "rangeMappings" text, the indices it names: the first
// number is an index, each one after it the distance to the next.
function decodeRangeMappings(text) {
  return text.split(';').map((entry) => {
    const indices = [];
    let value = 0;
    let shift = 0;
    for (const c of entry) {
      const digit = DIGITS.indexOf(c);
      if (digit < 0) throw new Error(`rangeMappings: bad character ${c}`);
      value += (digit & 31) * 2 ** shift;
      shift += 5;
      if (digit & 32) continue;
      indices.push(indices.length === 0 ? value : indices.at(-1) + value);
      value = 0;
      shift = 0;
    }
    return indices;
  });
}

// The lines of an unsigned-VLQ "rangeMappings" text for `indices` (one list a line).
function encodeRangeMappings(indices) {
  const number = (value) => {
    let digits = '';
    do {
      const low = value % 32;
      value = Math.floor(value / 32);
      digits += DIGITS[low + (value > 0 ? 32 : 0)];
    } while (value > 0);
    return digits;
  };
  return indices.map((line) => line.map((index, i) => number(i === 0 ? index : index - line[i - 1])).join('')).join(';');
}

// A map (object) ready for lookups: its lines of { segment, range }, each
// sorted by column (stable), and its tables.
function rangeMap(map) {
  const lines = decodeMappings(map.mappings).map((line) => line.map((segment) => ({ segment, range: false })));
  if (map.rangeMappings) {
    decodeRangeMappings(map.rangeMappings).forEach((indices, l) => {
      for (const i of indices) lines[l][i].range = true;
    });
  }
  for (const line of lines) line.sort((a, b) => a.segment[COLUMN] - b.segment[COLUMN]);
  return { lines, sources: map.sources ?? [], names: map.names ?? [] };
}

// The index chosen on a sorted line for `column`.
function choose(line, column) {
  let lo = 0;
  let hi = line.length;
  let size = hi;
  while (lo < hi) {
    const mid = lo + Math.floor(size / 2);
    const probed = line[mid].segment[COLUMN];
    if (probed < column) lo = mid + 1;
    else if (probed > column) hi = mid;
    else return mid;
    size = hi - lo;
  }
  return lo === 0 ? 0 : lo - 1;
}

// Where `entry` (on line `from`) maps `line`:`column`; `moved`: the position
// lies past its start, in its range.
function originalOf(map, entry, from, line, column, moved) {
  const s = entry.segment;
  if (s.length < 4) return null;
  let originalLine = s[SOURCE_LINE];
  let originalColumn = s[SOURCE_COLUMN];
  if (moved) {
    if (line === from) originalColumn += column - s[COLUMN];
    else [originalLine, originalColumn] = [originalLine + line - from, column];
  }
  const named = s.length > 4 && (!moved || (line === from && column === s[COLUMN]));
  const name = named ? map.names[s[NAMES_INDEX]] : null;
  return { source: map.sources[s[SOURCES_INDEX]], line: originalLine, column: originalColumn, name };
}

// The original position of `line`:`column` in a map from rangeMap, or null.
function lookup(map, line, column) {
  const segments = map.lines[line] ?? [];
  if (segments.length > 0) {
    const entry = segments[choose(segments, column)];
    if (entry.segment[COLUMN] <= column) return originalOf(map, entry, line, line, column, entry.range);
  }
  for (let from = Math.min(line, map.lines.length) - 1; from >= 0; from--) {
    const before = map.lines[from];
    if (before.length === 0) continue;
    const last = before.at(-1);
    if (last.range) return originalOf(map, last, from, line, column, true);
    break;
  }
  return segments.length > 0 ? originalOf(map, segments[0], line, line, column, false) : null;
}

// The original position through a chain of maps (last step first), each
// looked up where the one after it leads.
function lookupThrough(maps, line, column) {
  let at = { line, column };
  let found = null;
  for (const map of maps) {
    found = lookup(map, at.line, at.column);
    if (found === null) return null;
    at = found;
  }
  return found;
}

module.exports = { decodeRangeMappings, encodeRangeMappings, rangeMap, lookup, lookupThrough };
