'use strict';
// A usage error of the command line (exit status 2). Every other failure is
// a plain Error whose message names the file it is about (exit status 1).

class UsageError extends Error {}

module.exports = { UsageError };
