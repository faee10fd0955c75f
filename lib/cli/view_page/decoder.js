// Decodes a map's `mappings` text forward, only as far as the page has asked,
// into typed arrays: one entry a segment, in the order of the text. Generated
// columns and original positions are 0-based here; -1 where a segment has no
// source or no name.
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
    this.state = [0, 0, 0, 0]; // source, original line, original column, name
    this.genCol = 0;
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

  // One VLQ number from this.pos on.
  readVlq() {
    let value = 0;
    let shift = 0;
    for (;;) {
      const digit = BASE64[this.text.charCodeAt(this.pos++)];
      if (digit === undefined || digit < 0) throw new Error(`mappings: bad character at ${this.pos - 1}`);
      value += (digit & 31) * 2 ** shift;
      if ((digit & 32) === 0) break;
      shift += 5;
    }
    return value % 2 === 1 ? -(value - 1) / 2 : value / 2;
  }

  // Decodes the next segment or line break; false at the end of the text.
  step() {
    const text = this.text;
    if (this.pos >= text.length) return false;
    const c = text.charCodeAt(this.pos);
    if (c === 59) { // ';'
      this.pos++;
      this.line++;
      this.genCol = 0;
      this.lineStarts.push(this.count);
      return true;
    }
    if (c === 44) { // ','
      this.pos++;
      return true;
    }
    if (this.count === this.col.length) this.grow();
    const i = this.count++;
    this.genCol += this.readVlq();
    this.col[i] = this.genCol;
    this.src[i] = -1;
    this.name[i] = -1;
    if (this.atField()) {
      const s = this.state;
      s[0] += this.readVlq();
      s[1] += this.readVlq();
      s[2] += this.readVlq();
      this.src[i] = s[0];
      this.oline[i] = s[1];
      this.ocol[i] = s[2];
      if (this.atField()) {
        s[3] += this.readVlq();
        this.name[i] = s[3];
      }
    }
    return true;
  }

  atField() {
    if (this.pos >= this.text.length) return false;
    const c = this.text.charCodeAt(this.pos);
    return c !== 44 && c !== 59;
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

const BASE64 = (() => {
  const table = new Int8Array(128).fill(-1);
  const chars = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; i < chars.length; i++) table[chars.charCodeAt(i)] = i;
  return table;
})();
