// Sets the database up through the screens, locks it, and returns the milliseconds from pressing
// the unlock button to the dashboard's first paint.
await setUp("Sicher123");
(await waitFor(() => $("aside [data-action=lock]"))).click();
fill(await waitFor(() => $("#unlock-password")), "Sicher123");
await frame();
const start = performance.now();
$("[data-screen=lock] button[type=submit]").click();
await waitFor(() => $("main[data-screen=dashboard] h1"));
await frame();
return performance.now() - start;
