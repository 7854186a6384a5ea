// A booking made outside a screen (quick entry works from any tab) is told to the open screens,
// so that their lists and figures take it at once without loading everything again.
import type { Tx } from "../api/records";

const kTxAddedEvent = "morvane:tx-added";

export function announceTxAdded(tx: Tx): void {
  window.dispatchEvent(new CustomEvent(kTxAddedEvent, { detail: tx }));
}

// Returns the function that stops listening.
export function onTxAdded(handler: (tx: Tx) => void): () => void {
  const listener = (e: Event) => handler((e as CustomEvent<Tx>).detail);
  window.addEventListener(kTxAddedEvent, listener);
  return () => window.removeEventListener(kTxAddedEvent, listener);
}
