'use strict';
// A map's text read as JSON.

// The JSON object of a map's text; `label` names it in the error.
function parseMap(label, text) {
  let map;
  try {
    map = JSON.parse(text);
  } catch (err) {
    throw new Error(`${label}: not a valid source map: ${err.message}`, { cause: err });
  }
  if (map === null || typeof map !== 'object' || Array.isArray(map)) {
    throw new Error(`${label}: not a valid source map: not a JSON object`);
  }
  return map;
}

module.exports = { parseMap };
