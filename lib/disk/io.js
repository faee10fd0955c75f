'use strict';
// The disk's operations for code written once and run two ways. A function
// of lib/disk that touches the disk is a generator (its name ends in
// "Steps") that yields an operation (`io.stat(file)`, ...) where it would
// call fs, and gets its result back, or its error thrown at the yield. Run
// with runSync, each operation is fs's synchronous call; with runAsync, the
// call of fs in its callback form, as a promise, so that the same rules hold
// for both.
const fs = require('node:fs');
const { promisify } = require('node:util');

// fs's callback form as promises: a read of a file through fs.promises pays
// for a FileHandle and a promise at every operation, about twice the
// JavaScript thread's time of the callbacks for the small files of a build.
const [realpathAsync, statAsync, statfsAsync, accessAsync, openAsync, fstatAsync, readAsync, closeAsync] =
  [fs.realpath.native, fs.stat, fs.statfs, fs.access, fs.open, fs.fstat, fs.read, fs.close].map(promisify);

const OPERATIONS = {
  realpath: [(file) => fs.realpathSync(file), (file) => realpathAsync(file)],
  stat: [(file) => fs.statSync(file), (file) => statAsync(file)],
  statfs: [(file) => fs.statfsSync(file), (file) => statfsAsync(file)],
  exists: [(file) => fs.existsSync(file), (file) => accessAsync(file).then(() => true, () => false)],
  open: [(file, flags) => fs.openSync(file, flags), (file, flags) => openAsync(file, flags)],
  fstat: [(fd) => fs.fstatSync(fd), (fd) => fstatAsync(fd)],
  // Reads at the file's position; gives the bytes read.
  read: [
    (fd, buffer, length) => fs.readSync(fd, buffer, 0, length, null),
    (fd, buffer, length) => readAsync(fd, buffer, 0, length, null).then((r) => r.bytesRead),
  ],
  close: [(fd) => fs.closeSync(fd), (fd) => closeAsync(fd)],
};

const io = Object.fromEntries(Object.keys(OPERATIONS).map((name) => [name, (...args) => ({ name, args })]));

// Runs the generator `steps` with fs's synchronous calls; gives what it returns.
function runSync(steps) {
  let next = steps.next();
  while (!next.done) {
    const { name, args } = next.value;
    let result;
    try {
      result = OPERATIONS[name][0](...args);
    } catch (error) {
      next = steps.throw(error);
      continue;
    }
    next = steps.next(result);
  }
  return next.value;
}

// Runs the generator `steps` with fs's asynchronous calls; resolves to what it returns.
async function runAsync(steps) {
  let next = steps.next();
  while (!next.done) {
    const { name, args } = next.value;
    let result;
    try {
      result = await OPERATIONS[name][1](...args);
    } catch (error) {
      next = steps.throw(error);
      continue;
    }
    next = steps.next(result);
  }
  return next.value;
}

// The function that runs the generator function `stepsOf` synchronously.
function sync(stepsOf) {
  return (...args) => runSync(stepsOf(...args));
}

module.exports = { io, runSync, runAsync, sync };
