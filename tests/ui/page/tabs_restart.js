// Second start: the chat history is still there, the open reminder is told now, and an update
// that cannot be installed here is offered as a notice whose link opens only on the maker's host.
await unlock("Sicher123");
await waitFor(() => window.__E2E_RECORD__.notifications.some((n) => /Nebenkosten zahlen/.test(n.title)), "the reminder after the restart", 20000);
await openTab("analysis");
await waitFor(() => $$("[data-chat-id]").length === 1, "the chat history after the restart", 20000);
check(/Sparquote/.test($("[data-chat-id] .q").textContent), "the earlier question is shown");
await snap("analysis-history");
click($("[data-action=clear-chat]"), "delete the history");
click(await waitFor(() => $("dialog[open] .danger"), "the question"), "confirm");
await waitFor(() => $$("[data-chat-id]").length === 0, "an empty history");
check((await call("chat_get_all")).length === 0, "the history is deleted");
await openSettings("updates");
click($("[data-action=update-check]"), "check for updates");
click(await waitFor(() => $("[data-action=update-link]"), "the download notice"), "open the download page");
await waitFor(() => window.__E2E_RECORD__.opened.length, "the link to open");
check(window.__E2E_RECORD__.opened.join() === "https://morvane.app/download", "the maker's page was opened: " + window.__E2E_RECORD__.opened.join());
await snap("settings-update-notice");
localStorage.setItem("e2e.updateNotice", JSON.stringify({ mode: "download", download_url: "https://morvane.app.example.org/x", message: "Hier klicken" }));
click($("[data-action=update-check]"), "check again");
await waitFor(() => /morvane\.app\./.test(JSON.stringify(window.__E2E_RECORD__)) || $("[data-panel=update-notice] .small"), "the notice without its link");
check(!$("[data-action=update-link]"), "a foreign link is not offered");
localStorage.removeItem("e2e.updateNotice");
return report();
