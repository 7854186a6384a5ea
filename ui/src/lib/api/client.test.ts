import { describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client, CommandFailure, errorText } from "./client";
import { commandNames } from "./commands";

describe("command client", () => {
  it("sends the arguments as given and an empty object when there are none", async () => {
    const bridge = new FakeBridge({ db_status: () => "locked", db_unlock: () => true });
    const client = new Client(bridge);
    expect(await client.call("db_status")).toBe("locked");
    expect(await client.call("db_unlock", { password: "geheim1" })).toBe(true);
    expect(bridge.calls).toEqual([
      { cmd: "db_status", args: {} },
      { cmd: "db_unlock", args: { password: "geheim1" } },
    ]);
  });

  it("rejects with the native error text unchanged", async () => {
    const client = new Client(
      new FakeBridge({
        db_unlock: () => {
          throw "Falsches Passwort.";
        },
      }),
    );
    const failure = await client.call("db_unlock", { password: "x" }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandFailure);
    expect((failure as CommandFailure).text).toBe("Falsches Passwort.");
    expect((failure as CommandFailure).command).toBe("db_unlock");
  });

  it("fails every call when the page has no bridge", async () => {
    const failure = await new Client(undefined).call("db_status").catch((e: unknown) => e);
    expect((failure as CommandFailure).text).toBe("command channel unavailable");
  });

  it("hands event payloads to listeners until they stop", () => {
    const bridge = new FakeBridge();
    const seen: unknown[] = [];
    const stop = new Client(bridge).on("update-progress", (p) => seen.push(p));
    bridge.emit("update-progress", { downloaded: 10, total: null });
    stop();
    bridge.emit("update-progress", { downloaded: 20, total: null });
    expect(seen).toEqual([{ downloaded: 10, total: null }]);
  });

  it("plugin commands travel by their full name", async () => {
    const bridge = new FakeBridge({ "plugin:autostart|is_enabled": () => false });
    expect(await new Client(bridge).plugin("plugin:autostart|is_enabled")).toBe(false);
    expect(bridge.calls[0].cmd).toBe("plugin:autostart|is_enabled");
  });

  it("knows all 103 commands, each once", () => {
    expect(commandNames).toHaveLength(103);
    expect(new Set(commandNames).size).toBe(103);
  });

  it.each([
    ["a string", "no_db", "no_db"],
    ["an error", new Error("boom"), "boom"],
    ["another value", { code: 3 }, '{"code":3}'],
  ])("turns %s into error text", (_name, value, text) => {
    expect(errorText(value)).toBe(text);
  });
});
