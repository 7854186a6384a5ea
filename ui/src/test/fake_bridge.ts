// A bridge for tests: records every call and answers from a table of handlers; a handler that
// throws a string rejects the call with it, as the native side rejects with its error text.
import type { Bridge, BridgeEvent } from "../lib/api/client";

type Handler = (args: Record<string, unknown>) => unknown;

export class FakeBridge implements Bridge {
  calls: { cmd: string; args: Record<string, unknown> }[] = [];
  private listeners = new Map<string, Set<(e: BridgeEvent) => void>>();

  constructor(private handlers: Record<string, Handler> = {}) {}

  async invoke(cmd: string, args?: unknown): Promise<unknown> {
    const a = (args ?? {}) as Record<string, unknown>;
    this.calls.push({ cmd, args: a });
    const handler = this.handlers[cmd];
    if (!handler) throw `Command ${cmd} not found`;
    return handler(a);
  }

  listen(event: string, callback: (e: BridgeEvent) => void): () => void {
    const set = this.listeners.get(event) ?? new Set();
    set.add(callback);
    this.listeners.set(event, set);
    return () => set.delete(callback);
  }

  emit(event: string, payload: unknown): void {
    for (const cb of this.listeners.get(event) ?? []) cb({ event, payload });
  }
}
