#!/usr/bin/env node
'use strict';
// Command line: merges the source maps of a build chain into one, follows a
// chain from its output, looks positions up and shows a merged map. The
// commands live in lib/cli/.
require('../lib/cli/main').main(process.argv.slice(2));
