// Money as the screens show it: whole cents. A figure that stands over listed amounts is the sum
// of those amounts as shown, so the lines and their total never part by a cent.
//
// The cents are taken from the amount's shortest decimal form (1.005 is "1.005", not the
// binary 1.00499…), halves away from zero, as the number formatter rounds what it shows.
export function toCents(amount: number): number {
  if (!Number.isFinite(amount)) return NaN;
  if (amount === 0) return 0;
  const [mantissa, exponent] = Math.abs(amount).toExponential().split("e");
  const digits = mantissa.replace(".", "");
  // The digits up to the cent, and the one after it that decides the rounding.
  const kept = Number(exponent) + 3;
  let cents: number;
  if (kept <= 0) cents = kept === 0 && Number(digits[0]) >= 5 ? 1 : 0;
  else {
    const whole = digits.length >= kept ? digits.slice(0, kept) : digits.padEnd(kept, "0");
    cents = Number(whole) + (Number(digits[kept] ?? "0") >= 5 ? 1 : 0);
  }
  return amount < 0 ? -cents : cents;
}

// The amount as shown, to the cent.
export function roundMoney(amount: number): number {
  return toCents(amount) / 100;
}

// The total of amounts as they are shown: each rounded to the cent first, added in cents.
export function sumMoney(amounts: Iterable<number>): number {
  let cents = 0;
  for (const amount of amounts) cents += toCents(amount);
  return cents / 100;
}
