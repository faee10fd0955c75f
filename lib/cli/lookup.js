'use strict';
// Original positions of generated positions, 1-based as editors show them.
const { TraceMap, traceSegment } = require('@jridgewell/trace-mapping');
const { printable } = require('./terminal');

const EXCERPT = 80;

// A short piece of the original line around `column` (0-based).
function excerptOf(line, column) {
  const text = line.replace(/\s+$/, '');
  if (text.length <= EXCERPT) return text.trim();
  const from = Math.max(0, Math.min(column - 20, text.length - EXCERPT));
  const piece = text.slice(from, from + EXCERPT);
  return `${from > 0 ? '…' : ''}${piece.trim()}${from + EXCERPT < text.length ? '…' : ''}`;
}

// The content of source `index` of `map` as the map carries it.
function carriedContent(map, index) {
  const content = Array.isArray(map.sourcesContent) ? map.sourcesContent[index] : null;
  return { text: typeof content === 'string' ? content : null, file: null };
}

// `map` is a merged document (JSON.parse of SourceMap#toString()); positions
// are { line, column }, both from 1. Each result's `original` is null where
// the map gives no original position; then `beyond` says so when the line is
// past the end of the generated code, which has `lines` lines (`of` names
// it). `contentOf(index)` gives a source's content, { text, file } (by
// default the map's), for the excerpt of the original line.
function lookupPositions(map, positions, { contentOf = (index) => carriedContent(map, index), lines, of } = {}) {
  const traced = new TraceMap(map);
  const contentLines = new Map();  // source index -> its content's lines, split once
  const linesOf = (sourceIndex) => {
    if (!contentLines.has(sourceIndex)) {
      const { text } = contentOf(sourceIndex);
      contentLines.set(sourceIndex, typeof text === 'string' ? text.split(/\r?\n|\r/) : null);
    }
    return contentLines.get(sourceIndex);
  };
  return positions.map(({ line, column }) => {
    if (lines !== undefined && line > lines) {
      return { line, column, original: null, beyond: `line ${line} is past the end of ${of} (${lines} line${lines === 1 ? '' : 's'})` };
    }
    const segment = traceSegment(traced, line - 1, column - 1);
    if (segment === null || segment.length < 4) return { line, column, original: null };
    const [, sourceIndex, sourceLine, sourceColumn, nameIndex] = segment;
    const originalLine = linesOf(sourceIndex)?.[sourceLine];
    return {
      line,
      column,
      original: {
        source: map.sources[sourceIndex] ?? null,
        line: sourceLine + 1,
        column: sourceColumn + 1,
        name: segment.length === 5 ? map.names[nameIndex] ?? null : null,
        excerpt: originalLine === undefined ? null : excerptOf(originalLine, sourceColumn),
      },
    };
  });
}

// A result as lines for the terminal; what comes from the map is made printable.
function formatResult({ line, column, original, beyond }) {
  const at = `${line}:${column}`;
  if (beyond !== undefined) return `${at} -> ${printable(beyond)}`;
  if (original === null) return `${at} -> no original position`;
  const name = original.name === null ? '' : ` (${printable(original.name)})`;
  const head = `${at} -> ${printable(original.source)}:${original.line}:${original.column}${name}`;
  return original.excerpt === null ? head : `${head}\n    ${original.line} | ${printable(original.excerpt)}`;
}

module.exports = { lookupPositions, formatResult };
