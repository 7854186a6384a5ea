// The dashboard's repaint after a month change with 50,000 transactions stored in the real
// database: the time from choosing the month before to the second animation frame after it,
// median of 15 changes.
await setUp("Sicher123");
await storeBookings(50000);
$("nav [data-tab=notes]").click();
await waitFor(() => $("main[data-screen=notes] h1"));
$("nav [data-tab=dashboard]").click();
await waitFor(() => $("[data-tile=income]") && $("[data-panel=unusual]"));
await sleep(500);
const times = [];
for (let i = 0; i < 15; i++) {
  const before = $("#dash-month").value;
  const t = performance.now();
  $("[data-action=prev-month]").click();
  await frame();
  times.push(performance.now() - t);
  if ($("#dash-month").value === before) throw new Error("the month did not change");
}
times.sort((a, b) => a - b);
return { median_ms: times[7], max_ms: times[14], rows: (await call("get_all_tx")).length };
