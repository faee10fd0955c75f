// A shopping cart: the original source of the example chain.
// examples/cart.1.js is tsc's output, cart.2.js Babel's, cart.3.js terser's;
// each has its map beside it. Regenerate with `node scripts/corpus/example.js`.
export class Cart {
    constructor() {
        this.items = new Map();
    }
    add(item) {
        const existing = this.items.get(item.sku);
        if (existing) {
            existing.quantity += item.quantity;
        }
        else {
            this.items.set(item.sku, { ...item });
        }
    }
    remove(sku, quantity = Infinity) {
        const existing = this.items.get(sku);
        if (!existing)
            throw new Error(`no item ${sku} in the cart`);
        existing.quantity -= quantity;
        if (existing.quantity <= 0)
            this.items.delete(sku);
    }
    subtotalCents() {
        let total = 0;
        for (const { priceCents, quantity } of this.items.values())
            total += priceCents * quantity;
        return total;
    }
    totalCents(discount) {
        const subtotal = this.subtotalCents();
        const off = discount?.kind === 'percent'
            ? Math.round((subtotal * discount.percent) / 100)
            : discount?.cents ?? 0;
        return Math.max(0, subtotal - off);
    }
}
export function formatCents(cents, currency = 'EUR') {
    const whole = Math.trunc(cents / 100);
    const rest = String(Math.abs(cents % 100)).padStart(2, '0');
    return `${whole}.${rest} ${currency}`;
}
export function receipt(cart, discount) {
    const lines = [`subtotal ${formatCents(cart.subtotalCents())}`];
    if (discount)
        lines.push(`discount ${discount.kind}`);
    lines.push(`total ${formatCents(cart.totalCents(discount))}`);
    return lines.join('\n');
}
//# sourceMappingURL=cart.1.js.map
