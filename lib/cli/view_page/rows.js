// The rows of a text cut into pieces of at most `width` UTF-16 code units, so
// that a minified line of megabytes becomes many short rows. Row r is piece
// `rowStart[r]`..`rowEnd[r]` (columns, 0-based) of line `rowLine[r]`.
function lineOffsets(text) {
  const starts = [0];
  const ends = [];
  if (text.indexOf('\r') < 0) {
    // Only \n: indexOf is much quicker than a regular expression on megabytes.
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
      ends.push(at);
      starts.push(at + 1);
    }
  } else {
    const breaks = /\r\n|\r|\n/g;
    for (let m = breaks.exec(text); m !== null; m = breaks.exec(text)) {
      ends.push(m.index);
      starts.push(m.index + m[0].length);
    }
  }
  ends.push(text.length);
  return { starts, ends };
}

function cutRows(lines, width) {
  let count = 0;
  for (let i = 0; i < lines.starts.length; i++) {
    count += Math.max(1, Math.ceil((lines.ends[i] - lines.starts[i]) / width));
  }
  const rowLine = new Int32Array(count);
  const rowStart = new Int32Array(count);
  const rowEnd = new Int32Array(count);
  const firstRow = new Int32Array(lines.starts.length);
  let r = 0;
  for (let i = 0; i < lines.starts.length; i++) {
    const length = lines.ends[i] - lines.starts[i];
    firstRow[i] = r;
    let at = 0;
    do {
      rowLine[r] = i;
      rowStart[r] = at;
      at = Math.min(length, at + width);
      rowEnd[r] = at;
      r++;
    } while (at < length);
  }
  return { count, rowLine, rowStart, rowEnd, firstRow };
}

// The row of `line` that holds `column`.
function rowOf(rows, line, column) {
  let r = rows.firstRow[line];
  while (r + 1 < rows.count && rows.rowLine[r + 1] === line && rows.rowStart[r + 1] <= column) r++;
  return r;
}
