import { describe, expect, it } from "vitest";
import { CommandFailure } from "./api/client";
import { messageForError, messageForErrorText } from "./errors";
import { translate } from "./i18n/messages";

describe("error texts become sentences", () => {
  it.each([
    ["pw_too_short", "error.pw_too_short", undefined],
    ["Neues Passwort muss mindestens 6 Zeichen lang sein.", "error.pw_too_short", undefined],
    ["Falsches Passwort.", "error.wrong_password", undefined],
    ["Datenbank ist gesperrt. Bitte zuerst entsperren.", "error.locked", undefined],
    ["backup_wrong_password", "error.backup_wrong_password", undefined],
    ["restore_failed", "error.restore_failed", undefined],
    ["restore_failed: disk full", "error.restore_failed_detail", "disk full"],
    ["Keine Transaktion mit ID 42 gefunden.", "error.tx_not_found", undefined],
    ["Command get_all_tx not found", "error.not_available", undefined],
    ["Command plugin:fs|remove not allowed by ACL", "error.not_allowed", undefined],
    ["Datei konnte nicht geschrieben werden: Permission denied", "error.file_write", "Permission denied"],
    ["pull_failed:connection reset", "error.pull_failed", "connection reset"],
    ["UNKNOWN — Ollama nicht erreichbar (refused). Läuft Ollama?", "error.ollama_unreachable", "refused"],
    ["REGEX_FAILED|Kontoauszug ...", "error.regex_failed", "Kontoauszug ..."],
    ["database disk image is malformed", "error.other", "database disk image is malformed"],
    ["database or disk is full", "error.disk_full", undefined],
    ["database is locked", "error.db_busy", undefined],
    ["attempt to write a readonly database", "error.db_readonly", undefined],
    ["command channel unavailable", "error.channel", undefined],
  ])("%s", (text, key, detail) => {
    const m = messageForErrorText(text);
    expect(m.key).toBe(key);
    if (detail !== undefined) expect(m.params?.detail).toBe(detail);
  });

  it("keeps the id of a missing transaction", () => {
    const m = messageForErrorText("Keine Transaktion mit ID -3 gefunden.");
    expect(translate("en", m.key, m.params)).toBe("Transaction -3 no longer exists.");
  });

  it("calls a failure of the interface itself by its own name", () => {
    expect(messageForError(new TypeError("x is undefined")).key).toBe("error.frontend");
    expect(messageForError(new CommandFailure("db_setup", "pw_too_short")).key).toBe("error.pw_too_short");
  });

  it("an argument error keeps the whole text", () => {
    const text = "invalid args `id` for command `delete_goal`: command delete_goal missing required key id";
    expect(messageForErrorText(text)).toEqual({ key: "error.invalid_input", params: { detail: text } });
  });
});
