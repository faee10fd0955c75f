'use strict';
// The commands, in the order the help lists them. Each is a table of its own
// (name, usage line, help paragraph, options, parse, run): a new command is a
// new file here and one entry in this list.
module.exports = [
  require('./merge'),
  require('./chain'),
  require('./lookup'),
  require('./view'),
];
