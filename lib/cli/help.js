'use strict';
// The usage text of the command line.

const NAME = 'vornik-sourcemap';

const HELP = `Usage: ${NAME} merge <last.map> [<map> ...] <first.map> [-o <out.map>] [--url]
       ${NAME} chain <output.js> [-o <out.map>] [--url | --inline] [--dry-run]
       ${NAME} lookup <map or output.js> <line>:<column> [...] [--json]
       ${NAME} view <map or output.js> [-o <page.html>] [--open]

Merges the source maps of a build chain into one map that leads from the final
output straight back to the original sources.

Order of the maps: LAST transformation first. The first file is the map of the
final output (for example the minifier's); each following file is the map of
the step that ran before it; the last file is the map of the first step, whose
sources are the original files. For tsc, then Babel, then terser:

  ${NAME} merge app.min.js.map app.babel.js.map app.tsc.js.map -o app.map

chain follows the chain from a generated file by itself: the file's last
sourceMappingURL comment (a path relative to the file, or a data: URL), or
else <file>.map beside it, then the same for the source of that map, and so
on back to the original sources; then it merges the maps it found:

  ${NAME} chain app.min.js -o app.map

lookup prints where each position of the generated code came from: source,
line, column, name, and the original line when the map has the source's
content. Lines and columns are 1-based, as editors show them. Given a
generated file, it follows and merges its chain as chain does:

  ${NAME} lookup app.min.js 1:20418

view writes one self-contained HTML page that shows the merged map: the
generated code and the original sources side by side. Without -o the page is
<generated file>.view.html (or <map without .map>.view.html) in the current
folder.

Options:
  -o, --output <file>  write to <file> instead of standard output
  --url                write a data: URL (base64) instead of the JSON document
  --inline             chain: write a copy of the output file whose
                       sourceMappingURL comment holds the merged map as a
                       data: URL, to the -o file or standard output (the
                       output file itself is left as it is)
  --dry-run            chain: print the maps found, one a line, in merge order
                       (last step first), and merge nothing
  --json               lookup: print the positions as JSON
  --open               view: print the page's file:// URL
  -V, --version        print the version
  -h, --help           show this help

A file name of - reads standard input (one of merge's maps, or the file that
chain, lookup and view start from).

Warnings about likely mistakes (maps in the wrong order, a map with several
sources before the last map) go to standard error and change nothing.

A file that cannot be read or is not a source map stops the merge with a
one-line message naming it, and the exit status is 1 (2 for a usage error).`;

module.exports = { NAME, HELP };
