function _createForOfIteratorHelper(r, t) { var e = "undefined" != typeof Symbol && r[Symbol.iterator] || r["@@iterator"]; if (!e) { if (Array.isArray(r) || (e = _unsupportedIterableToArray(r)) || t && r && "number" == typeof r.length) { e && (r = e); var _n = 0, F = function F() {}; return { s: F, n: function n() { return _n >= r.length ? { done: !0 } : { done: !1, value: r[_n++] }; }, e: function e(r) { throw r; }, f: F }; } throw new TypeError("Invalid attempt to iterate non-iterable instance.\nIn order to be iterable, non-array objects must have a [Symbol.iterator]() method."); } var o, a = !0, i = !1; return { s: function s() { e = e.call(r); }, n: function n() { var r = e.next(); return a = r.done, r; }, e: function e(r) { i = !0, o = r; }, f: function f() { try { if (!a) { var r = e.return; if (null != r && (r = r.call(e), Object(r) !== r)) throw TypeError("iterator result is not an object"); } } finally { if (i) throw o; } } }; }
function _unsupportedIterableToArray(r, a) { if (r) { if ("string" == typeof r) return _arrayLikeToArray(r, a); var t = {}.toString.call(r).slice(8, -1); return "Object" === t && r.constructor && (t = r.constructor.name), "Map" === t || "Set" === t ? Array.from(r) : "Arguments" === t || /^(?:Ui|I)nt(?:8|16|32)(?:Clamped)?Array$/.test(t) ? _arrayLikeToArray(r, a) : void 0; } }
function _arrayLikeToArray(r, a) { (null == a || a > r.length) && (a = r.length); for (var e = 0, n = Array(a); e < a; e++) n[e] = r[e]; return n; }
function ownKeys(e, r) { var t = Object.keys(e); if (Object.getOwnPropertySymbols) { var o = Object.getOwnPropertySymbols(e); r && (o = o.filter(function (r) { return Object.getOwnPropertyDescriptor(e, r).enumerable; })), t.push.apply(t, o); } return t; }
function _objectSpread(e) { for (var r = 1; r < arguments.length; r++) { var t = null != arguments[r] ? arguments[r] : {}; r % 2 ? ownKeys(Object(t), !0).forEach(function (r) { _defineProperty(e, r, t[r]); }) : Object.getOwnPropertyDescriptors ? Object.defineProperties(e, Object.getOwnPropertyDescriptors(t)) : ownKeys(Object(t)).forEach(function (r) { Object.defineProperty(e, r, Object.getOwnPropertyDescriptor(t, r)); }); } return e; }
function _defineProperty(e, r, t) { return (r = _toPropertyKey(r)) in e ? Object.defineProperty(e, r, { value: t, enumerable: !0, configurable: !0, writable: !0 }) : e[r] = t, e; }
function _toPropertyKey(t) { var i = _toPrimitive(t, "string"); return "symbol" == typeof i ? i : i + ""; }
function _toPrimitive(t, e) { if ("object" != typeof t && "function" != typeof t || !t) return t; for (var i, o, r = _toPrimitive.call, n = "undefined" != typeof Symbol && null != (i = t[Symbol.toPrimitive]), f = n ? 1 : 2; f--;) if ((n || "function" == typeof (i = "string" === e == !f ? t.valueOf : t.toString)) && ("object" != typeof (o = n ? r.call(i, t, e || "default") : r.call(i, t)) && "function" != typeof o || !o)) return o; throw new TypeError(n ? "@@toPrimitive must return a primitive value." : "Cannot convert object to primitive value"); }
// A shopping cart: the original source of the example chain.
// examples/cart.1.js is tsc's output, cart.2.js Babel's, cart.3.js terser's;
// each has its map beside it. Regenerate with `node scripts/corpus/example.js`.
export class Cart {
  constructor() {
    this.items = new Map();
  }
  add(item) {
    var existing = this.items.get(item.sku);
    if (existing) {
      existing.quantity += item.quantity;
    } else {
      this.items.set(item.sku, _objectSpread({}, item));
    }
  }
  remove(sku, quantity = Infinity) {
    var existing = this.items.get(sku);
    if (!existing) throw new Error(`no item ${sku} in the cart`);
    existing.quantity -= quantity;
    if (existing.quantity <= 0) this.items.delete(sku);
  }
  subtotalCents() {
    var total = 0;
    var _iterator = _createForOfIteratorHelper(this.items.values()),
      _step;
    try {
      for (_iterator.s(); !(_step = _iterator.n()).done;) {
        var _step$value = _step.value,
          priceCents = _step$value.priceCents,
          quantity = _step$value.quantity;
        total += priceCents * quantity;
      }
    } catch (err) {
      _iterator.e(err);
    } finally {
      _iterator.f();
    }
    return total;
  }
  totalCents(discount) {
    var _discount$cents;
    var subtotal = this.subtotalCents();
    var off = (discount === null || discount === void 0 ? void 0 : discount.kind) === 'percent' ? Math.round(subtotal * discount.percent / 100) : (_discount$cents = discount === null || discount === void 0 ? void 0 : discount.cents) !== null && _discount$cents !== void 0 ? _discount$cents : 0;
    return Math.max(0, subtotal - off);
  }
}
export function formatCents(cents, currency = 'EUR') {
  var whole = Math.trunc(cents / 100);
  var rest = String(Math.abs(cents % 100)).padStart(2, '0');
  return `${whole}.${rest} ${currency}`;
}
export function receipt(cart, discount) {
  var lines = [`subtotal ${formatCents(cart.subtotalCents())}`];
  if (discount) lines.push(`discount ${discount.kind}`);
  lines.push(`total ${formatCents(cart.totalCents(discount))}`);
  return lines.join('\n');
}
//# sourceMappingURL=cart.2.js.map
