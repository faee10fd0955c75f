'use strict';
// Segments of a map as plain rows, resolved through its tables, so that tests
// compare what a map says rather than how its tables are ordered; and a map's
// generated positions moved by hand, to check lineOffset/columnOffset against.
const { decodeMappings, encodeMappings, COLUMN, SOURCES_INDEX, SOURCE_LINE, SOURCE_COLUMN, NAMES_INDEX } = require('../../lib/vlq');

// Every segment of `map` (a JSON text or object whose `mappings` is a string)
// as [generated line, column, source, original line, column, name], in the
// order of the text; null for each field the segment does not have.
function segmentRows(map) {
  const parsed = typeof map === 'string' ? JSON.parse(map) : map;
  const sources = parsed.sources ?? [];
  const names = parsed.names ?? [];
  return decodeMappings(parsed.mappings).flatMap((line, row) => line.map((s) => [
    row,
    s[COLUMN],
    s.length > 1 ? sources[s[SOURCES_INDEX]] : null,
    s.length > 1 ? s[SOURCE_LINE] : null,
    s.length > 1 ? s[SOURCE_COLUMN] : null,
    s.length > 4 ? names[s[NAMES_INDEX]] : null,
  ]));
}

// `map` (an object) with its generated positions moved as lineOffset `lines`
// and columnOffset `columns` move them: `lines` empty lines first, and every
// segment's column `columns` further.
function shiftedByHand(map, lines, columns) {
  const moved = decodeMappings(map.mappings).map((line) => line.map(([column, ...rest]) => [column + columns, ...rest]));
  return { ...map, mappings: encodeMappings([...Array.from({ length: lines }, () => []), ...moved]) };
}

module.exports = { segmentRows, shiftedByHand };
