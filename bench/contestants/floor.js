'use strict';
// What moving the data costs at least: every input string copied out of
// JavaScript once (as UTF-8), and the output string created once from bytes of
// the output's size (as Latin-1 where the output is ASCII, the cheapest way V8
// takes such bytes). The output is ours, made once before timing. A tree's
// inputs are its chain's texts and the maps its merge loads.
const path = require('node:path');

module.exports = {
  name: 'floor',
  about: 'Buffer.from(text, \'utf8\') per input + the output string from its bytes',
  trees: true,
  prepare(chains, trees = null) {
    const { SourceMap } = require(path.resolve(__dirname, '..', '..'));
    const load = (i) => (trees === null ? {} : { load: (source) => trees[i].get(source) ?? null });
    const inputs = chains.map((texts, i) => (trees === null ? texts : [...texts, ...trees[i].values()]));
    const outputs = chains.map((texts, i) => Buffer.from(SourceMap.mergeMaps(texts, load(i)).toString()));
    const encodings = outputs.map((bytes) => (bytes.every((byte) => byte < 0x80) ? 'latin1' : 'utf8'));
    return (i) => {
      let copied = 0;
      for (const text of inputs[i]) copied += Buffer.from(text, 'utf8').length;
      if (copied === 0) throw new Error('nothing was copied');
      return outputs[i].toString(encodings[i]);
    };
  },
};
