'use strict';
// The two kinds of failure the command line reports: a usage error (exit
// status 2) and a failure that names the file it is about (exit status 1).

class UsageError extends Error {}

class FileError extends Error {
  constructor(file, reason) {
    super(`${file}: ${reason}`);
  }
}

module.exports = { UsageError, FileError };
