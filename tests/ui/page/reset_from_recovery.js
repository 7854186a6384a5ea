// Starting over from the recovery screen, for a user who has neither the password nor the
// recovery key: the warning says that every booking is lost, the confirmation word must be
// typed, then the database file is gone and the setup screen follows. Pictured in German and
// English; a new database can be set up afterwards.
const database = `${E2E.appData}/finanz.sqlite`;
await setupDatabase("Sicher123");
await keepRecoveryKey();
await call("add_tx", { tx: { date: dayOfMonth(0, 1), desc: "Miete Wohnung", category: "Miete", amount: 950, type: "out" } });
await chooseLanguage("en");
for (const language of ["en", "de"]) {
  if (language === "de") {
    await unlock("Sicher123");
    await chooseLanguage("de");
  }
  click($("aside [data-action=lock]"), "lock");
  await waitFor(() => $("[data-screen=lock]"), "the lock screen");
  click($("[data-screen=lock] .link"), "forgot the password");
  await waitFor(() => $("[data-screen=recover]"), "the recovery screen");
  // The way out stands below the recovery form.
  const form = $("[data-screen=recover]").getBoundingClientRect();
  const startOver = $("[data-panel=start-over]").getBoundingClientRect();
  check(startOver.top >= form.bottom, `${language}: starting over stands below the recovery form`);
  checkLayout(`recover-${language}`);
  await snap(`recover-${language}`);
  click($("[data-action=start-over]"), "start over");
  await waitFor(() => $("dialog[open] [data-screen=start-over]"), "the question");
  const text = $("dialog[open]").textContent;
  check(language === "de" ? /Alle Buchungen dieses Profils gehen dabei unwiderruflich verloren/.test(text)
    : /Every transaction of this profile is lost for good/.test(text), `${language}: the loss is said plainly: ${text.slice(0, 200)}`);
  const submit = $("dialog[open] footer .danger");
  check(submit.disabled, `${language}: nothing is deleted before the word is typed`);
  fill($("#start-over-word"), language === "de" ? "LOESCHEN" : "DELET");
  await settle();
  check(submit.disabled, `${language}: a wrong word deletes nothing`);
  checkLayout(`start-over-${language}`);
  await snap(`start-over-${language}`);
  if (language === "en") {
    click($("dialog[open] footer .btn:not(.danger)"), "cancel");
    await waitFor(() => !$("dialog[open]"), "the question to close");
    check((await call("db_status")) === "locked" && (await fileText(database)) !== null, "cancelling keeps the database");
    click($("[data-screen=recover] .link"), "back to the lock screen");
  }
}
fill($("#start-over-word"), "löschen");
await settle();
click($("dialog[open] footer .danger"), "delete and start over");
await waitFor(() => $("[data-screen=setup]"), "the setup screen after the reset");
check((await call("db_status")) === "needs_setup", "the database needs setting up");
check((await fileText(database)) === null, "the database file is gone");
await snap("setup-after-reset");
await setupDatabase("Neu45678");
await keepRecoveryKey();
check((await call("get_all_tx")).length === 0, "the new database starts empty");
return report();
