'use strict';
// A map's text read as JSON. When it is not JSON, the error says where the
// text stops being JSON (RFC 8259): the line and column of the first
// character that no JSON text may have there, never quoting the text as
// JSON.parse's own message does (a token file named as a map would show).

// What the scanner looks for next.
const VALUE = 0;
const KEY = 1;
const COLON = 2;
const AFTER_VALUE = 3;

const NUMBER = /-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?/y;
const HEX4 = /[0-9a-fA-F]{4}/y;
const LITERALS = ['true', 'false', 'null'];

function isSpace(c) {
  return c === ' ' || c === '\t' || c === '\n' || c === '\r';
}

// { line, column } of offset `at`, both from 1; columns count UTF-16 units.
function lineAndColumn(text, at) {
  let line = 1;
  let lineStart = 0;
  for (let i = text.indexOf('\n'); i !== -1 && i < at; i = text.indexOf('\n', i + 1)) {
    line++;
    lineStart = i + 1;
  }
  return { line, column: at - lineStart + 1 };
}

// The offset past the string that opens at `at`, or -1 - the offset of its fault.
function stringEnd(text, at) {
  for (let i = at + 1; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x22) return i + 1;
    if (c < 0x20) return -1 - i;
    if (c !== 0x5c) continue;
    const escaped = text[i + 1];
    if (escaped === 'u') {
      HEX4.lastIndex = i + 2;
      if (!HEX4.test(text)) return -1 - i;
      i += 5;
    } else if (escaped !== undefined && '"\\/bfnrt'.includes(escaped)) {
      i++;
    } else {
      return -1 - i;
    }
  }
  return -1 - text.length;
}

// The offset past the number, string or literal at `at`, or -1 - the
// offset of its fault.
function scalarEnd(text, at) {
  if (text[at] === '"') return stringEnd(text, at);
  NUMBER.lastIndex = at;
  if (NUMBER.test(text)) return NUMBER.lastIndex;
  const literal = LITERALS.find((word) => text.startsWith(word, at));
  return literal === undefined ? -1 - at : at + literal.length;
}

// The offset of the first fault of `text` as JSON, or -1 for a JSON text.
// Iterative, so that a deep nest of brackets takes no deep recursion.
function faultOffset(text) {
  const closers = [];
  let want = VALUE;
  let opened = false; // just after "[" or "{", where the closer may come at once
  for (let i = 0; ;) {
    while (i < text.length && isSpace(text[i])) i++;
    if (i === text.length) return want === AFTER_VALUE && closers.length === 0 ? -1 : i;
    const c = text[i];
    if (opened && c === closers[closers.length - 1]) {
      closers.pop();
      i++;
      want = AFTER_VALUE;
      opened = false;
      continue;
    }
    opened = false;
    if (want === COLON) {
      if (c !== ':') return i;
      i++;
      want = VALUE;
    } else if (want === AFTER_VALUE) {
      if (closers.length === 0) return i;
      const closer = closers[closers.length - 1];
      if (c === ',') want = closer === '}' ? KEY : VALUE;
      else if (c === closer) closers.pop();
      else return i;
      i++;
    } else if (want === KEY) {
      if (c !== '"') return i;
      const end = stringEnd(text, i);
      if (end < 0) return -1 - end;
      i = end;
      want = COLON;
    } else if (c === '{' || c === '[') {
      closers.push(c === '{' ? '}' : ']');
      want = c === '{' ? KEY : VALUE;
      opened = true;
      i++;
    } else {
      const end = scalarEnd(text, i);
      if (end < 0) return -1 - end;
      i = end;
      want = AFTER_VALUE;
    }
  }
}

// { line, column } of the first fault of `text` as JSON, or null for a JSON text.
function jsonErrorPosition(text) {
  const at = faultOffset(text);
  return at === -1 ? null : lineAndColumn(text, at);
}

// The JSON object of a map's text; `label` names it in the error, which
// says where the text stops being JSON without quoting it.
function parseMap(label, text) {
  let map;
  try {
    map = JSON.parse(text);
  } catch {
    const at = jsonErrorPosition(text);
    const where = at === null ? '' : ` at line ${at.line} column ${at.column}`;
    throw new Error(`${label}: not a valid source map: not JSON${where}`);
  }
  if (map === null || typeof map !== 'object' || Array.isArray(map)) {
    throw new Error(`${label}: not a valid source map: not a JSON object`);
  }
  return map;
}

module.exports = { parseMap, jsonErrorPosition };
