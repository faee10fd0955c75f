'use strict';
// Text from maps (sources, names, paths) as the terminal is given it: each
// control character (C0 but the tab, DEL and C1) written as an escape, so
// that a map can neither start an escape sequence (move the cursor, recolour
// or retitle the terminal) nor break the one line a message takes.
const CONTROL = /[\u0000-\u0008\u000a-\u001f\u007f-\u009f]/g; // eslint-disable-line no-control-regex
const NAMED = { '\n': '\\n', '\r': '\\r' };
// What JSON.stringify leaves as it is: DEL and C1.
const JSON_UNESCAPED = /[\u007f-\u009f]/g;

function hex(c) {
  return c.charCodeAt(0).toString(16).padStart(2, '0');
}

function printable(text) {
  return String(text).replace(CONTROL, (c) => NAMED[c] ?? `\\x${hex(c)}`);
}

// JSON text for the terminal: the same JSON, with DEL and C1 as \u escapes.
function printableJson(value, space) {
  return JSON.stringify(value, null, space).replace(JSON_UNESCAPED, (c) => `\\u00${hex(c)}`);
}

module.exports = { printable, printableJson };
