'use strict';
// Base64 VLQ, the number code of a map's `mappings`: a number is its sign in
// the lowest bit, then its magnitude, five bits a Base64 digit, lowest first,
// with the digit's sixth bit set when another digit follows. Segments are
// separated by ',' and generated lines by ';'; each field of a segment is
// written relative to the same field of the segment before (the generated
// column only within its line).
//
// The one codec of the command line, the tests and the tools. The view page
// inlines this file into its script, so it requires nothing and exports only
// where there is a `module`.

// Fields of a segment, as decodeMappings gives them and encodeMappings takes them.
const COLUMN = 0;
const SOURCES_INDEX = 1;
const SOURCE_LINE = 2;
const SOURCE_COLUMN = 3;
const NAMES_INDEX = 4;

const BASE64_DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
// The value of a Base64 digit by its character code; -1 for other characters.
const DIGIT_VALUES = (() => {
  const table = new Int8Array(128).fill(-1);
  for (let i = 0; i < BASE64_DIGITS.length; i++) table[BASE64_DIGITS.charCodeAt(i)] = i;
  return table;
})();
const CONTINUES = 32; // the bit of a digit that another digit follows
const COMMA = 44;
const SEMICOLON = 59;

// The digits of one number (of a magnitude below 2^52).
function encodeVlq(value) {
  let rest = value < 0 ? -value * 2 + 1 : value * 2;
  let digits = '';
  do {
    let digit = rest % CONTINUES;
    rest = Math.floor(rest / CONTINUES);
    if (rest > 0) digit += CONTINUES;
    digits += BASE64_DIGITS[digit];
  } while (rest > 0);
  return digits;
}

// The number at `cursor.pos` of `cursor.text`; moves `cursor.pos` past it.
function decodeVlq(cursor) {
  let value = 0;
  let shift = 0;
  for (;;) {
    const digit = DIGIT_VALUES[cursor.text.charCodeAt(cursor.pos++)];
    if (digit === undefined || digit < 0) throw new Error(`mappings: bad character at ${cursor.pos - 1}`);
    value += (digit & (CONTINUES - 1)) * 2 ** shift;
    if ((digit & CONTINUES) === 0) break;
    shift += 5;
  }
  return value % 2 === 1 ? -(value - 1) / 2 : value / 2;
}

function atField(cursor) {
  if (cursor.pos >= cursor.text.length) return false;
  const c = cursor.text.charCodeAt(cursor.pos);
  return c !== COMMA && c !== SEMICOLON;
}

// Reads the segment at `cursor.pos` into `fields`, which hold the values of
// the segments before it, and returns its length: 1, 4 or 5 fields.
function readSegment(cursor, fields) {
  fields[COLUMN] += decodeVlq(cursor);
  if (!atField(cursor)) return 1;
  fields[SOURCES_INDEX] += decodeVlq(cursor);
  fields[SOURCE_LINE] += decodeVlq(cursor);
  fields[SOURCE_COLUMN] += decodeVlq(cursor);
  if (!atField(cursor)) return 4;
  fields[NAMES_INDEX] += decodeVlq(cursor);
  return 5;
}

// Calls onSegment(fields, length) for each segment of `text`, in order, with
// the segment's absolute values in `fields` (one array, reused), and
// onLine() at the start of each generated line after the first.
function forEachSegment(text, onSegment, onLine = () => {}) {
  const cursor = { text, pos: 0 };
  const fields = [0, 0, 0, 0, 0];
  while (cursor.pos < text.length) {
    const c = text.charCodeAt(cursor.pos);
    if (c === SEMICOLON) {
      cursor.pos++;
      fields[COLUMN] = 0;
      onLine();
    } else if (c === COMMA) {
      cursor.pos++;
    } else {
      onSegment(fields, readSegment(cursor, fields));
    }
  }
}

// The generated lines of a mappings text, each a list of its segments in the
// order of the text, each segment a list of its absolute values.
function decodeMappings(text) {
  const lines = [[]];
  forEachSegment(text, (fields, length) => lines[lines.length - 1].push(fields.slice(0, length)), () => lines.push([]));
  return lines;
}

// The mappings text of generated lines given as decodeMappings gives them.
function encodeMappings(lines) {
  const previous = [0, 0, 0, 0, 0];
  return lines.map((segments) => {
    previous[COLUMN] = 0;
    return segments.map((segment) => segment.map((value, field) => {
      const delta = value - previous[field];
      previous[field] = value;
      return encodeVlq(delta);
    }).join('')).join(',');
  }).join(';');
}

// In the page, `module` is not defined (or is an element of that id).
if (typeof module === 'object' && module !== null && 'exports' in module) {
  module.exports = {
    COLUMN, SOURCES_INDEX, SOURCE_LINE, SOURCE_COLUMN, NAMES_INDEX,
    encodeVlq, decodeVlq, readSegment, forEachSegment, decodeMappings, encodeMappings,
  };
}
