'use strict';
// A worker thread that loads the add-on, runs the shared merges and posts the results.
const { parentPort } = require('node:worker_threads');
const { SourceMap } = require('../../..');
const { mergeJobs } = require('./merge_jobs');

parentPort.postMessage(mergeJobs(SourceMap));
