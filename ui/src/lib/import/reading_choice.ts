// Which of two readings of one statement to show: the one whose bookings add up to the
// statement's balances, counted per account when the statement holds several.
import type { PdfParseResult } from "../api/records";

export function hasRows(result: PdfParseResult): boolean {
  return result.items.length > 0 || result.accounts.some((a) => a.items.length > 0);
}

// The accounts of a reading whose bookings add up: its sections, or the statement as a whole.
function accountsAddingUp(result: PdfParseResult): number {
  if (result.accounts.length > 0) return result.accounts.filter((a) => a.saldo === "ok").length;
  return result.saldo === "ok" ? 1 : 0;
}

export function reconciles(result: PdfParseResult): boolean {
  if (result.accounts.length > 0) return result.accounts.every((a) => a.saldo === "ok");
  return result.saldo === "ok";
}

// True when `candidate` adds up in more accounts than `shown`. Adding up as a whole is not enough:
// a reading of fewer accounts would take the bookings of the others out of the review.
export function addsUpBetter(candidate: PdfParseResult, shown: PdfParseResult): boolean {
  if (!hasRows(candidate) || reconciles(shown)) return false;
  return accountsAddingUp(candidate) > accountsAddingUp(shown);
}
