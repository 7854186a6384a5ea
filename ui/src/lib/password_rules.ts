// The rules a new password must meet, checked as the user types: the same rules the native side
// applies (at least 6 units, a letter and a digit in the Unicode sense). A password change counts
// characters; setting up, converting, recovering and new profiles count bytes of UTF-8.
export interface RuleState {
  length: boolean;
  letter: boolean;
  digit: boolean;
}

const letter = /\p{Alphabetic}/u;
const digit = /[\p{Nd}\p{Nl}\p{No}]/u;

export type LengthUnit = "bytes" | "chars";

export function checkPassword(password: string, unit: LengthUnit = "bytes"): RuleState {
  const length = unit === "bytes" ? new TextEncoder().encode(password).length : [...password].length;
  return {
    length: length >= 6,
    letter: letter.test(password),
    digit: digit.test(password),
  };
}

export function passwordAcceptable(password: string, repeat: string, unit: LengthUnit = "bytes"): boolean {
  const r = checkPassword(password, unit);
  return r.length && r.letter && r.digit && password === repeat;
}
