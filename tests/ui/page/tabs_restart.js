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
// The notice names a foreign address first and the maker's page second: only the latter opens.
await openSettings("updates");
click($("[data-action=update-check]"), "check for updates");
click(await waitFor(() => $("[data-action=update-link]"), "the download notice", 20000), "open the download page");
await waitFor(() => window.__E2E_RECORD__.opened.length, "the link to open");
check(window.__E2E_RECORD__.opened.join() === "https://morvane.app/download", "the maker's page was opened: " + window.__E2E_RECORD__.opened.join());
check(/1\.2\.0/.test($("[data-panel=update-notice]").textContent), "the notice's version is shown");
await snap("settings-update-notice");
localStorage.removeItem("e2e.updateNotice");
return report();
