// The typed command client over the page bridge. Every call resolves with the reply of its
// command or rejects with a CommandFailure holding the native side's error text unchanged.
import type { ArgsOf, CommandName, EventMap, EventName, ReplyOf } from "./commands";
import type { PluginMap, PluginName } from "./plugins";

export interface BridgeEvent {
  event: string;
  payload: unknown;
}

// What the desktop host injects into every page of the application as window.__MORVANE__.
export interface Bridge {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, callback: (event: BridgeEvent) => void): () => void;
}

export const kChannelUnavailable = "command channel unavailable";

export class CommandFailure extends Error {
  constructor(
    readonly command: string,
    readonly text: string,
  ) {
    super(`${command}: ${text}`);
    this.name = "CommandFailure";
  }
}

// The rejection value of the bridge is the error's JSON value: almost always a string.
export function errorText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.message;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

type ArgsParam<A> = Record<string, never> extends A ? [args?: A] : [args: A];

export class Client {
  constructor(private readonly bridge: Bridge | undefined) {}

  call<K extends CommandName>(name: K, ...args: ArgsParam<ArgsOf<K>>): Promise<ReplyOf<K>> {
    return this.send(name, args[0]) as Promise<ReplyOf<K>>;
  }

  plugin<K extends PluginName>(name: K, ...args: ArgsParam<PluginMap[K]["args"]>): Promise<PluginMap[K]["reply"]> {
    return this.send(name, args[0]) as Promise<PluginMap[K]["reply"]>;
  }

  on<E extends EventName>(event: E, callback: (payload: EventMap[E]) => void): () => void {
    if (!this.bridge) return () => {};
    return this.bridge.listen(event, (e) => callback(e.payload as EventMap[E]));
  }

  private async send(name: string, args: unknown): Promise<unknown> {
    if (!this.bridge) throw new CommandFailure(name, kChannelUnavailable);
    try {
      return await this.bridge.invoke(name, args ?? {});
    } catch (error) {
      throw new CommandFailure(name, errorText(error));
    }
  }
}
