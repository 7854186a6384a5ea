// Every step of the first setup, unlocking, quick entry and a booking by dialog done with real
// key presses (GTK key events through WebKit, sent by the probe), and the Tab order of each screen
// walked with the Tab key.
const password = "Sicher123";
await waitFor(() => $("[data-screen=setup]"), "the setup screen");
await checkTabOrder("setup", $("[data-screen=setup]"));
$("#new-password").focus();
await typeKeys(password);
await pressKeys("Tab");
check(document.activeElement === $("#new-password-repeat"), "Tab moves to the repetition: " + focusName());
await typeKeys(password);
await pressKeys("Return");
await waitFor(() => $("[data-testid=recovery-key]"), "the recovery key after Enter");
const keyScreen = $("[data-screen=recovery-key]");
await checkTabOrder("recovery key", keyScreen);
keyScreen.querySelector("input[type=checkbox]").focus();
await pressKeys("space");
check(keyScreen.querySelector("input[type=checkbox]").checked, "Space ticks the confirmation");
await pressKeys("Tab");
check(document.activeElement === keyScreen.querySelector("button.primary"), "Tab reaches continue: " + focusName());
await pressKeys("Return");
// Its screen's controls come with the data: the walk starts once they are there.
await waitFor(frameReady, "the application frame");
await settle();
await checkTabOrder("frame", document.body);

// Lock and unlock by keyboard.
$("aside [data-action=lock]").focus();
await pressKeys("Return");
await waitFor(() => $("[data-screen=lock]"), "the lock screen");
await checkTabOrder("lock", $("[data-screen=lock]"));
$("#unlock-password").focus();
await typeKeys(password);
await pressKeys("Return");
await waitFor(frameReady, "unlocked by Enter");
check((await call("db_status")) === "unlocked", "unlocked");

// Quick entry: Ctrl+E opens it with the focus on its line, Escape closes it without booking,
// Enter books.
await openTab("transactions");
await pressKeys("ctrl+e");
await waitFor(() => document.activeElement === $("#quick-line"), "Ctrl+E to open quick entry with its line focused");
await typeKeys("12,50 Bäcker");
check(/Ausgabe/.test($("[data-screen=quick-entry] .preview")?.textContent ?? ""), "quick entry preview");
await checkTabOrder("quick entry", $("dialog[open]"));
await pressKeys("Escape");
await waitFor(() => !$("dialog[open]"), "Escape to close quick entry");
check((await call("get_all_tx")).length === 0, "nothing booked after Escape");
await pressKeys("ctrl+e");
await waitFor(() => document.activeElement === $("#quick-line"), "quick entry again");
await typeKeys("+45 Flohmarkt");
await pressKeys("Return");
await waitFor(() => !$("dialog[open]"), "Enter to book and close");
const quick = await waitFor(async () => (await call("get_all_tx")).find((t) => t.desc === "Flohmarkt"), "the quick booking");
check(quick.amount === 45 && quick.type === "in", "booked by keys: " + JSON.stringify(quick));

// The transaction dialog: opened with Enter on its button, filled with keys, saved with Enter;
// the row's delete button and the question answered with keys.
const addButton = byText("main button", "+ Transaktion hinzufügen");
addButton.focus();
await pressKeys("Return");
const dialog = await waitFor(() => $("dialog[open]"), "the transaction dialog");
await checkTabOrder("transaction dialog", dialog);
$("#tx-desc").focus();
await typeKeys("Kiosk");
$("#tx-category").focus();
await typeKeys("Freizeit");
$("#tx-amount").focus();
await typeKeys("3,20");
await pressKeys("Return");
await waitFor(() => !$("dialog[open]"), "Enter to save the booking");
const kiosk = (await call("get_all_tx")).find((t) => t.desc === "Kiosk");
check(kiosk && kiosk.amount === 3.2 && kiosk.type === "out", "booked by dialog and keys: " + JSON.stringify(kiosk));
await settle();
await checkTabOrder("transactions", $("main"));
addButton.focus();
await pressKeys("Return");
await waitFor(() => $("dialog[open]"), "the dialog again");
await pressKeys("Escape");
await waitFor(() => !$("dialog[open]"), "Escape to close the dialog");
$(`main tbody tr[data-tx-id='${kiosk.id}'] button[aria-label$='löschen']`).focus();
await pressKeys("Return");
const question = await waitFor(() => $("dialog[open] .danger"), "the delete question");
await checkTabOrder("delete question", $("dialog[open]"));
question.focus();
await pressKeys("Return");
await waitFor(async () => !(await call("get_all_tx")).some((t) => t.id === kiosk.id), "deleted by keys");

// The tab bar of the settings: the arrow keys move between its tabs.
await openSettings("general");
$("#settings-tab-general").focus();
await pressKeys("Right");
await waitFor(() => document.activeElement === $("#settings-tab-accounts") && $("[data-section-panel=accounts]"), "Right to the next settings tab");
// A screen whose data is still on the way says that it is busy, so that its rows (Tab stops of
// their own) do not come in under someone already tabbing through it: here the categories with
// their monthly budgets, and the analysis with the assistant's part, each opened while the
// program is busy with a large import (its commands answer in the order they were sent, so the
// screen's come after it). Every screen below is tabbed through once loaded.
async function openDuringAnImport(tab, look) {
  await openTab(tab);
  await openTab("settings");
  const imported = call("bulk_insert_tx", { list: Array.from({ length: 20000 }, (_, i) =>
    ({ date: "2026-01-02", desc: `Import ${i}`, category: "Sonstiges", amount: 1, type: "out", account_id: 0 })) });
  // Judged on the first state the screen shows, read as the page changes: a polling loop that a
  // busy machine lets look late could meet the screen already loaded.
  const shown = whenShown(() => $(`main[data-screen=${tab}] h1`) && (look(), true), "the screen " + tab);
  click($(`nav [data-tab=${tab}]`), `tab ${tab} during the import`);
  await shown;
  await imported;
}
await openDuringAnImport("categories", () => {
  for (const [list, none] of [["cat-list-title", "Noch keine Kategorien"], ["monthly-title", "Noch keine Monatsbudgets"]]) {
    const section = $(`section[aria-labelledby=${list}]`);
    check(section?.getAttribute("aria-busy") === "true" && !section.textContent.includes(none),
      `the categories screen says that its list ${list} is on the way, not that there is none`);
  }
});
await openDuringAnImport("analysis", () => check($("main [aria-busy=true]"), "the analysis says that it is busy while its data is on the way"));
for (const screen of ["dashboard", "categories", "settings"]) {
  await openTab(screen);
  await checkTabOrder(screen, $("main"));
}

// The screen scrolls in a box of its own: the scrolling keys reach it from the sidebar as well.
await resizeWindow("minimum");
await openTab("dashboard");
$("nav [data-tab=dashboard]").focus();
await pressKeys("Page_Down");
await waitFor(() => $("main").scrollTop > 200, "Page Down from the sidebar to scroll the screen");
await pressKeys("Home");
await waitFor(() => $("main").scrollTop === 0, "Home to go back to the top");
// With the focus on a button inside the screen, the keys scroll it too, and the second of two keys
// pressed at once (while the scroll of the first could still run) is not lost.
const main = $("main");
$("[data-action=report]").focus();
await pressKeys("Page_Down");
const page = await waitFor(() => main.scrollTop, "Page Down on the screen's button to scroll the screen");
const bottom = main.scrollHeight - main.clientHeight;
for (const [keys, to] of [["End Page_Up", Math.max(0, bottom - page)], ["End Home", 0]]) {
  await pressKeys("Home");
  await waitFor(() => main.scrollTop === 0, `Home before ${keys}`);
  await pressKeys(keys);
  await waitFor(() => samePlace(main.scrollTop, to), `${keys} on the screen's button to take the screen to ${Math.round(to)}px`);
}
check(document.activeElement === $("[data-action=report]"), "the keys left the focus on the button: " + focusName());
await resizeWindow("default");
await snap("keyboard-done");
return report();
