'use strict';
// Runs the command that the arguments name (the commands are in commands/).
const { UsageError } = require('./errors');
const { printable } = require('./terminal');
const { NAME, helpText } = require('./help');
const { readArgs, COMMON } = require('./args');

// The commands, in the order the help lists them. Each is a table of its own
// (name, usage line, help paragraph, options, parse, run) in commands/: a new
// command is a new file there and one entry here.
const COMMANDS = [
  require('./commands/merge'),
  require('./commands/chain'),
  require('./commands/lookup'),
  require('./commands/view'),
];

async function run(argv) {
  const { command, opts } = readArgs(argv, COMMANDS);
  if (command === 'help') {
    process.stdout.write(`${helpText(COMMANDS, COMMON)}\n`);
    return;
  }
  if (command === 'version') {
    process.stdout.write(`${require('../../package.json').version}\n`);
    return;
  }
  await command.run(opts);
}

// Runs the command line and sets the exit status: 1 for a failure, which
// names the file at fault, 2 for a usage error.
async function main(argv) {
  try {
    await run(argv);
  } catch (err) {
    // One line: a newline in the message (from a path, say) is written as an escape.
    const hint = err instanceof UsageError ? ` (see ${NAME} --help)` : '';
    const message = printable(err && err.message);
    // A message of the package's loader names the package itself.
    process.stderr.write(`${message.startsWith(`${NAME}: `) ? '' : `${NAME}: `}${message}${hint}\n`);
    process.exitCode = err instanceof UsageError ? 2 : 1;
  }
}

module.exports = { main };
