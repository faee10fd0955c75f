'use strict';
// Where a generated file says its map is: the last `//# sourceMappingURL=`
// comment (or `/*# sourceMappingURL= */`, as CSS writes it), and the text of
// a `data:` URL, base64 or percent-encoded.

// `//# sourceMappingURL=<url>` at the end of a line (an older tool writes `//@`).
const LINE_COMMENT = /\/\/[#@][ \t]+sourceMappingURL=([^\s'"`]+)[ \t]*$/gm;
// `/*# sourceMappingURL=<url> */`
const BLOCK_COMMENT = /\/\*[#@][ \t]+sourceMappingURL=([^\s*'"`]+)[ \t]*\*\//g;

// The last comment: { url, start, end } (the url's place in `code`) and its
// style ('line' or 'block'), or null.
function findMapComment(code) {
  let found = null;
  for (const [style, pattern] of [['line', LINE_COMMENT], ['block', BLOCK_COMMENT]]) {
    for (const m of code.matchAll(pattern)) {
      const start = m.index + m[0].indexOf('sourceMappingURL=') + 'sourceMappingURL='.length;
      if (found === null || start > found.start) found = { style, url: m[1], start, end: start + m[1].length };
    }
  }
  return found;
}

function isDataUrl(url) {
  return /^data:/i.test(url);
}

// The text of a data: URL, or null when it is not one that can be read.
function dataUrlText(url) {
  const comma = url.indexOf(',');
  if (comma === -1) return null;
  const meta = url.slice(5, comma);
  const data = url.slice(comma + 1);
  try {
    if (/;base64$/i.test(meta)) return Buffer.from(decodeURIComponent(data), 'base64').toString('utf8');
    return decodeURIComponent(data);
  } catch {
    return null;
  }
}

// The comment that points at `url`, in the style the file uses.
function mapComment(style, url) {
  return style === 'block' ? `/*# sourceMappingURL=${url} */` : `//# sourceMappingURL=${url}`;
}

module.exports = { findMapComment, isDataUrl, dataUrlText, mapComment };
