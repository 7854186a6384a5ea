// First of two starts: the model downloaded with its status in English, an exchange with the
// assistant, and a reminder that falls due while the desktop cannot be told (the driver starts no
// notification service for this run), so it stays open.
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
await call("set_setting", { key: "ai_enabled", value: "true" });
const past = new Date(Date.now() - 10 * 60000);
await call("notes_add", { note: { kind: "reminder", title: "Nebenkosten zahlen", body: "", done: false, due_date: isoDate(past),
  due_time: `${String(past.getHours()).padStart(2, "0")}:${String(past.getMinutes()).padStart(2, "0")}`, created_at: "", updated_at: "", remind_minutes: 0 } });
// The model downloaded in English: the server's status words in English too.
await chooseLanguage("en");
await openTab("analysis");
const downloading = whenShown(() => $("[data-pull-status=downloading]")?.textContent.replace(/\s+/g, " ").trim(), "the download's progress", 60000);
const ready = readyAssistant();
const pullStatus = await downloading;
check(/^Downloading · [\d.]+ [KMG]?B \/ [\d.]+ [KMG]?B$/.test(pullStatus), "the download's status in English: " + pullStatus);
await ready;
await chooseLanguage("de");
await openTab("analysis");
fill($("#chat-question"), "Wie hoch ist meine Sparquote?");
$(".ask").requestSubmit();
await waitFor(() => $$("[data-chat-id]").length === 1 && !$("[aria-busy=true]"), "the answer", 30000);
check((await call("chat_get_all")).length === 1, "the exchange is stored");
check(!(await call("notes_list", { kind: "reminder" }))[0].remind_dismissed, "the reminder is still open");
return report();
