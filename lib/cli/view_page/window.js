// A scrolling pane that has only the rows in sight (and a few around them) in
// the document. Rows have one fixed height; past the height a browser can
// give an element, the scroll position maps onto the rows in proportion.
const MAX_HEIGHT = 8000000;
const SPARE_ROWS = 20;

class RowWindow {
  constructor(pane, renderRow) {
    this.pane = pane;
    this.renderRow = renderRow;
    this.count = 0;
    this.sizer = document.createElement('div');
    this.sizer.className = 'sizer';
    this.block = document.createElement('div');
    this.block.className = 'rows';
    pane.replaceChildren(this.sizer, this.block);
    this.rowHeight = measureRowHeight(this.block);
    this.queued = false;
    pane.addEventListener('scroll', () => this.queue());
  }

  setRows(count) {
    this.count = count;
    this.fullHeight = count * this.rowHeight;
    this.sizer.style.height = `${Math.min(this.fullHeight, MAX_HEIGHT)}px`;
    this.render();
  }

  // Pixels of rows a pixel of scrolling moves: 1 unless the rows are higher
  // than MAX_HEIGHT.
  ratio() {
    const shown = this.pane.clientHeight;
    const scrollable = Math.min(this.fullHeight, MAX_HEIGHT) - shown;
    return scrollable > 0 ? Math.max(1, (this.fullHeight - shown) / scrollable) : 1;
  }

  // Scroll position in rows, whole and fraction, of the top of the pane.
  topRow() {
    return (this.pane.scrollTop * this.ratio()) / this.rowHeight;
  }

  queue() {
    if (this.queued) return;
    this.queued = true;
    requestAnimationFrame(() => {
      this.queued = false;
      this.render();
    });
  }

  render() {
    const top = this.topRow();
    const first = Math.floor(top);
    const start = Math.max(0, first - SPARE_ROWS);
    const inSight = Math.ceil(this.pane.clientHeight / this.rowHeight) + 1;
    const end = Math.min(this.count, first + inSight + SPARE_ROWS);
    const offset = this.pane.scrollTop - (top - first) * this.rowHeight - (first - start) * this.rowHeight;
    const rows = document.createDocumentFragment();
    for (let r = start; r < end; r++) rows.appendChild(this.renderRow(r));
    this.block.style.transform = `translateY(${offset}px)`;
    this.block.replaceChildren(rows);
    this.start = start;
    this.end = end;
  }

  // Scrolls so that row `r` is in sight, in the middle unless it already is.
  reveal(r) {
    const top = this.topRow();
    const inSight = this.pane.clientHeight / this.rowHeight;
    if (r >= top && r + 1 <= top + inSight) return;
    const wanted = Math.max(0, r - Math.floor(inSight / 2));
    this.pane.scrollTop = (wanted * this.rowHeight) / this.ratio();
    this.render();
  }
}

function measureRowHeight(block) {
  const probe = document.createElement('div');
  probe.className = 'row';
  probe.textContent = 'x';
  block.appendChild(probe);
  const height = probe.getBoundingClientRect().height || 18;
  probe.remove();
  return height;
}
