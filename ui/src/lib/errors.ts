// The one place where an error text of the native side, or a failure of the front end itself,
// becomes a sentence for the user. Codes and fixed texts map to their own messages; texts that
// carry a detail (a cause after a code, a file system or database error) keep that detail.
import { CommandFailure, errorText, kChannelUnavailable } from "./api/client";
import type { MessageKey } from "./i18n/messages";

export interface UserMessage {
  key: MessageKey;
  params?: Record<string, string>;
}

const exact: Record<string, MessageKey> = {
  pw_too_short: "error.pw_too_short",
  pw_needs_letter_and_digit: "error.pw_needs_letter_and_digit",
  "Neues Passwort muss mindestens 6 Zeichen lang sein.": "error.pw_too_short",
  "Neues Passwort muss mindestens einen Buchstaben und eine Zahl enthalten.": "error.pw_needs_letter_and_digit",
  "Falsches Passwort.": "error.wrong_password",
  wrong_password: "error.wrong_password",
  pw_wrong: "error.wrong_password",
  "Aktuelles Passwort ist falsch.": "error.current_password_wrong",
  "Datenbank ist gesperrt. Bitte zuerst entsperren.": "error.locked",
  "poisoned lock: another task failed inside": "error.poisoned",
  db_already_encrypted: "error.db_already_encrypted",
  migration_failed: "error.migration_failed",
  db_integrity_failed: "error.db_integrity_failed",
  "database or disk is full": "error.disk_full",
  "database is locked": "error.db_busy",
  "attempt to write a readonly database": "error.db_readonly",
  no_recovery_file: "error.no_recovery_file",
  recovery_file_corrupt: "error.recovery_file_corrupt",
  recovery_key_wrong: "error.recovery_key_wrong",
  recovery_decrypt_failed: "error.recovery_decrypt_failed",
  no_db: "error.no_db",
  backup_not_found: "error.backup_not_found",
  backup_invalid_file: "error.backup_invalid_file",
  backup_wrong_password: "error.backup_wrong_password",
  backup_invalid_label: "error.backup_invalid_label",
  backup_invalid_name: "error.backup_invalid_name",
  prerestore_backup_failed: "error.prerestore_backup_failed",
  restore_failed: "error.restore_failed",
  profile_not_found: "error.profile_not_found",
  max_profiles: "error.max_profiles",
  not_owner: "error.not_owner",
  can_only_edit_own: "error.can_only_edit_own",
  can_only_delete_own: "error.can_only_delete_own",
  cannot_delete_owner: "error.cannot_delete_owner",
  "Name darf nicht leer sein.": "error.name_empty",
  "Neuer Name darf nicht leer sein.": "error.name_empty",
  "Quelle und Ziel sind identisch.": "error.merge_same",
  "Ziel-Konto existiert nicht.": "error.target_account_missing",
  all_items_invalid: "error.all_items_invalid",
  "LLM konnte keine Transaktionen extrahieren.": "error.llm_no_rows",
  ai_model_missing: "error.ai_model_missing",
  ollama_not_installed: "error.ollama_not_installed",
  update_none: "error.update_none",
  update_not_downloaded: "error.update_not_downloaded",
  update_bad_source: "error.update_bad_source",
  update_signature: "error.update_signature",
  [kChannelUnavailable]: "error.channel",
};

// Codes followed by a detail; the longest prefix that matches wins.
const prefixed: [string, MessageKey][] = [
  ["restore_failed: ", "error.restore_failed_detail"],
  ["rng_failed: ", "error.rng_failed"],
  ["Datei konnte nicht geschrieben werden: ", "error.file_write"],
  ["Datei konnte nicht gelesen werden: ", "error.file_read"],
  ["Invalid base64 char: ", "error.file_write"],
  ["REGEX_FAILED|", "error.regex_failed"],
  ["pull_failed:", "error.pull_failed"],
  ["start_failed:", "error.ollama_start_failed"],
  ["server_unreachable:", "error.network"],
  ["network_error:", "error.network"],
  ["client_error:", "error.network"],
  ["Client-Fehler: ", "error.network"],
  ["server_error:", "error.server"],
  ["stream_error:", "error.server"],
  ["parse_error:", "error.server"],
  ["JSON-Parse-Fehler: ", "error.server"],
  ["Ollama HTTP ", "error.server"],
  ["ai_http_", "error.server"],
  ["UNKNOWN — Ollama nicht erreichbar (", "error.ollama_unreachable"],
  ["update_download:", "error.update_download"],
  ["update_install_failed:", "error.update_install"],
  ["update_backup_failed:", "error.update_backup"],
];

export function messageForErrorText(text: string): UserMessage {
  const known = exact[text];
  if (known) return { key: known };
  const notFound = /^Keine Transaktion mit ID (-?\d+) gefunden\.$/.exec(text);
  if (notFound) return { key: "error.tx_not_found", params: { id: notFound[1] } };
  if (/^Command \S+ not found$/.test(text)) return { key: "error.not_available" };
  if (/^Command \S+ not allowed by ACL$/.test(text)) return { key: "error.not_allowed" };
  if (text.startsWith("invalid args `")) return { key: "error.invalid_input", params: { detail: text } };
  let best: [string, MessageKey] | undefined;
  for (const entry of prefixed) {
    if (text.startsWith(entry[0]) && (!best || entry[0].length > best[0].length)) best = entry;
  }
  if (best) {
    const detail = text.slice(best[0].length).replace(/\)\. Läuft Ollama\?$/, "").trim();
    return { key: best[1], params: { detail } };
  }
  return { key: "error.other", params: { detail: text } };
}

export function messageForError(error: unknown): UserMessage {
  if (error instanceof CommandFailure) return messageForErrorText(error.text);
  return { key: "error.frontend", params: { detail: errorText(error) } };
}
