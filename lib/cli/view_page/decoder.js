// Decodes a map's `mappings` text forward, only as far as the page has asked,
// into typed arrays: one entry a segment, in the order of the text. Generated
// columns and original positions are 0-based here; -1 where a segment has no
// source or no name. The segments are read by vlq.js, inlined before this file.
/* global COLUMN, SOURCES_INDEX, SOURCE_LINE, SOURCE_COLUMN, NAMES_INDEX, readSegment -- vlq.js, inlined before */
class MappingsDecoder {
  constructor(mappings) {
    this.text = mappings;
    this.pos = 0;
    this.line = 0; // the generated line being decoded
    this.lineStarts = [0]; // index of the first segment of each line reached
    this.count = 0;
    this.col = new Int32Array(1024);
    this.src = new Int32Array(1024);
    this.oline = new Int32Array(1024);
    this.ocol = new Int32Array(1024);
    this.name = new Int32Array(1024);
    this.fields = [0, 0, 0, 0, 0]; // the last segment's, as readSegment (vlq.js) keeps them
  }

  get done() {
    return this.pos >= this.text.length;
  }

  grow() {
    for (const key of ['col', 'src', 'oline', 'ocol', 'name']) {
      const bigger = new Int32Array(this[key].length * 2);
      bigger.set(this[key]);
      this[key] = bigger;
    }
  }

  // Decodes the next segment or line break; false at the end of the text.
  step() {
    const text = this.text;
    if (this.pos >= text.length) return false;
    const c = text.charCodeAt(this.pos);
    if (c === 59) { // ';'
      this.pos++;
      this.line++;
      this.fields[COLUMN] = 0;
      this.lineStarts.push(this.count);
      return true;
    }
    if (c === 44) { // ','
      this.pos++;
      return true;
    }
    if (this.count === this.col.length) this.grow();
    const i = this.count++;
    const f = this.fields;
    const length = readSegment(this, f);
    this.col[i] = f[COLUMN];
    this.src[i] = -1;
    this.name[i] = -1;
    if (length > 1) {
      this.src[i] = f[SOURCES_INDEX];
      this.oline[i] = f[SOURCE_LINE];
      this.ocol[i] = f[SOURCE_COLUMN];
    }
    if (length > 4) this.name[i] = f[NAMES_INDEX];
    return true;
  }

  // Decodes until the segments of `line` that start at or before `column`
  // are known, and the one after them, so that each one's end is known too.
  ensure(line, column) {
    while (this.line < line && this.step());
    if (this.line > line) return;
    while (this.line === line && this.pos < this.text.length) {
      const last = this.count - 1;
      if (last >= this.lineStarts[line] && this.col[last] > column) return;
      this.step();
    }
  }

  // [first, end) indexes of the segments of `line` decoded so far.
  range(line) {
    if (line > this.line) return [this.count, this.count];
    const first = this.lineStarts[line];
    const end = line < this.line ? this.lineStarts[line + 1] : this.count;
    return [first, end];
  }

  // The segment that covers `column` of `line`: the first of those with the
  // greatest generated column at or before it, or -1.
  find(line, column) {
    this.ensure(line, column);
    const [first, end] = this.range(line);
    let lo = first;
    let hi = end - 1;
    let found = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (this.col[mid] <= column) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    while (found > first && this.col[found - 1] === this.col[found]) found--;
    return found;
  }

  // The column where segment `i` of `line` ends: the next greater generated
  // column on the line, or Infinity.
  endOf(line, i) {
    for (let j = i + 1; ; ) {
      if (j < this.range(line)[1]) {
        if (this.col[j] > this.col[i]) return this.col[j];
        j++;
      } else if (this.line > line || !this.step()) {
        return Infinity;
      }
    }
  }
}
