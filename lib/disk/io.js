'use strict';
// The disk's operations for code written once and run two ways. A function
// of lib/disk that touches the disk is a generator (its name ends in
// "Steps") that yields an operation (`io.stat(file)`, ...) where it would
// call fs, and gets its result back, or its error thrown at the yield. Run
// with runSync, each operation is fs's synchronous call; with runAsync, the
// call of fs.promises (an open file is then a FileHandle), so that the same
// rules hold for both.
const fs = require('node:fs');

const OPERATIONS = {
  realpath: [(file) => fs.realpathSync(file), (file) => fs.promises.realpath(file)],
  stat: [(file) => fs.statSync(file), (file) => fs.promises.stat(file)],
  statfs: [(file) => fs.statfsSync(file), (file) => fs.promises.statfs(file)],
  exists: [(file) => fs.existsSync(file), (file) => fs.promises.access(file).then(() => true, () => false)],
  open: [(file, flags) => fs.openSync(file, flags), (file, flags) => fs.promises.open(file, flags)],
  fstat: [(fd) => fs.fstatSync(fd), (handle) => handle.stat()],
  // Reads at the file's position; gives the bytes read.
  read: [
    (fd, buffer, length) => fs.readSync(fd, buffer, 0, length, null),
    (handle, buffer, length) => handle.read(buffer, 0, length, null).then((r) => r.bytesRead),
  ],
  close: [(fd) => fs.closeSync(fd), (handle) => handle.close()],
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

// Runs the generator `steps` with fs.promises; resolves to what it returns.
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
