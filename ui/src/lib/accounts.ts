// The account a new booking goes to: the one the sidebar filters on, else the main account,
// else the first one; 0 when there is none.
import type { Account } from "./api/records";

export function bookingAccountId(accountFilter: number, accounts: readonly Account[]): number {
  if (accountFilter && accounts.some((a) => a.id === accountFilter)) return accountFilter;
  return accounts.find((a) => a.is_default)?.id ?? accounts[0]?.id ?? 0;
}
