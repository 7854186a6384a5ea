// First of two starts: an exchange with the assistant, and a reminder that falls due while the
// desktop cannot be told (the notification service is away), so it stays open.
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
await call("set_setting", { key: "ai_enabled", value: "true" });
localStorage.setItem("e2e.noNotifications", "1");
const past = new Date(Date.now() - 10 * 60000);
await call("notes_add", { note: { kind: "reminder", title: "Nebenkosten zahlen", body: "", done: false, due_date: isoDate(past),
  due_time: `${String(past.getHours()).padStart(2, "0")}:${String(past.getMinutes()).padStart(2, "0")}`, created_at: "", updated_at: "", remind_minutes: 0 } });
await openTab("analysis");
await readyAssistant();
fill($("#chat-question"), "Wie hoch ist meine Sparquote?");
$(".ask").requestSubmit();
await waitFor(() => $$("[data-chat-id]").length === 1 && !$("[aria-busy=true]"), "the answer", 30000);
check((await call("chat_get_all")).length === 1, "the exchange is stored");
check(!(await call("notes_list", { kind: "reminder" }))[0].remind_dismissed, "the reminder is still open");
localStorage.removeItem("e2e.noNotifications");
// The notice the stand-in gives when the maker's service is not reached through the seams.
localStorage.setItem("e2e.updateNotice", JSON.stringify({ mode: "download", latest_version: "1.2.0",
  download_url: "https://morvane.app.example.org/x", url: "https://morvane.app/download", message: "Jetzt herunterladen." }));
return report();
