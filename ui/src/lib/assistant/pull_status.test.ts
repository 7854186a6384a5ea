import { describe, expect, it } from "vitest";
import { pullStatusText } from "./pull_status";

describe("the model download's status", () => {
  it.each([
    ["pulling manifest", "Die Modellbeschreibung wird abgerufen", "Fetching the model description"],
    ["downloading", "Wird heruntergeladen", "Downloading"],
    ["pulling 8eeb52dfb3bb", "Teil 8eeb52dfb3bb wird heruntergeladen", "Downloading part 8eeb52dfb3bb"],
    ["verifying sha256 digest", "Die Prüfsumme wird geprüft", "Verifying the checksum"],
    ["writing manifest", "Die Modellbeschreibung wird gespeichert", "Saving the model description"],
    ["success", "Fertig", "Done"],
    ["removing unused layers", "removing unused layers", "removing unused layers"],
    ["pulling the rest", "pulling the rest", "pulling the rest"],
  ])("%s", (status, german, english) => {
    expect([pullStatusText(status, "de"), pullStatusText(status, "en")]).toEqual([german, english]);
  });
});
