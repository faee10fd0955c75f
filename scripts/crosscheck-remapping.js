'use strict';
// The drop-in (vornik-sourcemap/remapping) against @jridgewell/remapping:
// every chain and tree of the corpus in the three input forms (text, object,
// decoded object) and three option sets, the trees with a loader from the
// manifest's table, then a run of random chains and trees
// (tests/tools/remapping_compare.js). Prints each difference; fails on any.
//
//   npm run crosscheck-remapping            the corpus and 20000 random calls
//   node scripts/crosscheck-remapping.js --random 100000 --seed 7
const fs = require('node:fs');
const path = require('node:path');
const theirs = require('@jridgewell/remapping');
const ours = require('../lib/remapping');
const { FORMS, compare, randomCall } = require('../tests/tools/remapping_compare');

const CORPUS = path.join(__dirname, '..', 'corpus');
const OPTIONS = [undefined, { decodedMappings: true }, true];
// Texts above this are left out of the decoded form: decoding them into
// arrays for both sides takes long and shows nothing the other forms do not.
const DECODED_MAX_BYTES = 3e6;

function parseArgs(argv) {
  const opts = { random: 20000, seed: 1 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--random') opts.random = Number(argv[++i]);
    else if (argv[i] === '--seed') opts.seed = Number(argv[++i]);
    else throw new Error(`unknown option ${argv[i]}`);
  }
  return opts;
}

function report(label, difference) {
  console.log(`DIFFERENCE ${label}\n${difference}\n`);
}

function crossCheckCorpus() {
  const manifest = path.join(CORPUS, 'manifest.json');
  if (!fs.existsSync(manifest)) throw new Error('corpus/manifest.json not found; run `npm run corpus` first');
  let calls = 0;
  let differences = 0;
  for (const chain of JSON.parse(fs.readFileSync(manifest, 'utf8')).chains) {
    const maps = chain.maps.map((m) => fs.readFileSync(path.join(CORPUS, m), 'utf8'));
    const loads = Object.fromEntries(Object.entries(chain.loads ?? {}).map(([s, m]) => [s, fs.readFileSync(path.join(CORPUS, m), 'utf8')]));
    const bytes = maps.reduce((n, t) => n + t.length, 0);
    for (const form of FORMS) {
      if (form === 'decoded' && bytes > DECODED_MAX_BYTES) continue;
      for (const options of OPTIONS) {
        calls++;
        const { difference } = compare(ours, theirs, { maps, loads, form, options });
        if (difference) {
          differences++;
          report(`${chain.name}, ${form}, ${JSON.stringify(options)}`, difference);
        }
      }
    }
  }
  return { calls, differences };
}

function crossCheckRandom(count, seed) {
  let differences = 0;
  for (let k = 0; k < count; k++) {
    const { difference } = compare(ours, theirs, randomCall(seed + k));
    if (difference) {
      differences++;
      report(`random call ${seed + k}`, difference);
    }
  }
  return { calls: count, differences };
}

const opts = parseArgs(process.argv.slice(2));
const corpus = crossCheckCorpus();
console.log(`corpus: ${corpus.calls} calls, ${corpus.differences} differences`);
const random = crossCheckRandom(opts.random, opts.seed);
console.log(`random: ${random.calls} calls from seed ${opts.seed}, ${random.differences} differences`);
if (corpus.differences + random.differences > 0) process.exitCode = 1;
