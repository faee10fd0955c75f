'use strict';
// The jobs of the concurrency soak: merges of chains of one to four maps,
// each written as a document and as a data URL, some passed through an
// external handle, some failing to merge; two chains of texts large enough to
// be read on the pool while the next one is copied out of JavaScript. runJob gives one digest of all a
// job's outputs (or of the error it threw), so that results from different
// threads compare as short strings; runJobAsync gives the same with
// mergeMapsAsync. After each job the class is constructed
// from JavaScript, which must fail on every thread.
const { createHash } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { randomChain } = require('./random_chain');

const CORPUS = path.join(__dirname, '..', '..', 'corpus');

// The chains of the benchmark corpus (npm run corpus), every third one passed
// through an external handle.
function corpusJobs() {
  const manifest = path.join(CORPUS, 'manifest.json');
  if (!fs.existsSync(manifest)) throw new Error('no corpus: run `npm run corpus` first');
  const { chains } = JSON.parse(fs.readFileSync(manifest, 'utf8'));
  return chains.map((chain, i) => ({
    name: chain.name,
    texts: chain.maps.map((file) => fs.readFileSync(path.join(CORPUS, file), 'utf8')),
    viaExternal: i % 3 === 0,
  }));
}

// `kind`: 'random' for the generated chains and failures below, 'corpus' for
// the benchmark corpus.
function buildJobs(kind = 'random') {
  if (kind === 'corpus') return corpusJobs();
  const jobs = [];
  for (let seed = 1; seed <= 24; seed++) {
    jobs.push({ texts: randomChain(seed, { length: 1 + (seed % 4), lines: 150 + seed * 10 }), viaExternal: seed % 3 === 0 });
  }
  for (const seed of [50, 51]) {
    jobs.push({ texts: randomChain(seed, { length: 3, lines: 6000, perLine: 14 }), viaExternal: seed === 51 });
  }
  const bad = randomChain(99, { length: 3 });
  jobs.push({ texts: [bad[0], bad[1], `${bad[2].slice(0, -1)},"mappings":"!"}`] });  // duplicate field
  jobs.push({ texts: [bad[0], bad[1].replace('"mappings":"', '"mappings":"!'), bad[2]] });  // invalid digit
  jobs.push({ texts: [bad[0], '{"mappings":"AAAA","sources":["a.js"],"lineOffset":16777216}', bad[2]] });
  return jobs;
}

function digest(parts) {
  const hash = createHash('sha256');
  for (const part of parts) hash.update(part).update('\0');
  return hash.digest('hex');
}

function digestOf(SourceMap, map, job) {
  const used = job.viaExternal ? SourceMap.newFromExternalSourcemap(map.toExternalSourcemap()) : map;
  return digest([used.toString(), used.toUrl(), used.toString()]);
}

function digestOfError(error) {
  return digest(['threw', String(error.code), error.message]);
}

function runJob(SourceMap, job) {
  try {
    return digestOf(SourceMap, SourceMap.mergeMaps(job.texts), job);
  } catch (error) {
    return digestOfError(error);
  }
}

// runJob with mergeMapsAsync: the same digest, a promise of it.
async function runJobAsync(SourceMap, job) {
  try {
    return digestOf(SourceMap, await SourceMap.mergeMapsAsync(job.texts), job);
  } catch (error) {
    return digestOfError(error);
  }
}

// True when `new SourceMap()` made an object: only the module's own factories
// may, on any thread.
function constructionLetThrough(SourceMap) {
  try {
    new SourceMap();  // eslint-disable-line no-new
    return true;
  } catch {
    return false;
  }
}

module.exports = { buildJobs, runJob, runJobAsync, constructionLetThrough };
