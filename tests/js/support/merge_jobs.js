'use strict';
// The same merges for the main thread and for worker threads: chains of three
// maps of a few thousand segments each, every merge followed by an attempt to
// construct the class from JavaScript, which must fail on every thread.

// One generated line per original line: "AAAA" then "AACA" repeated.
function lineMap(lines, sources, contentTag) {
  return JSON.stringify({
    mappings: ['AAAA', ...Array(lines - 1).fill('AACA')].join(';'),
    sources,
    sourcesContent: sources.map((source) => `${contentTag} ${source}\n`.repeat(50)),
    names: [],
  });
}

function chainOf(index) {
  return [
    lineMap(2000, [`bundle-${index}.js`], 'bundle'),
    lineMap(2000, [`mid-${index}.js`], 'mid'),
    lineMap(2000, [`src/original-${index}.js`], 'original'),
  ];
}

function mergeJobs(SourceMap, count = 40) {
  const documents = [];
  const urls = [];
  let constructionsLetThrough = 0;
  for (let i = 0; i < count; i++) {
    const map = SourceMap.mergeMaps(chainOf(i % 8));
    documents.push(map.toString());
    urls.push(map.toUrl());
    try {
      new SourceMap();  // eslint-disable-line no-new
      constructionsLetThrough++;
    } catch {
      // refused, as it must be
    }
  }
  return { documents, urls, constructionsLetThrough };
}

module.exports = { mergeJobs };
