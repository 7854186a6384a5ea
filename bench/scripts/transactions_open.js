// Opening Transactions with 50,000 transactions stored in the real database: the time from
// choosing the tab to the second animation frame after its first rows are in the page (the
// screen loads its bookings anew each time it opens), median of 9 openings.
await setUp("Sicher123");
await storeBookings(50000);
const times = [];
for (let i = 0; i < 9; i++) {
  $("nav [data-tab=notes]").click();
  await waitFor(() => $("main[data-screen=notes] h1"));
  await sleep(200);
  const t = performance.now();
  $("nav [data-tab=transactions]").click();
  await waitFor(() => $("main[data-screen=transactions] tbody tr[aria-rowindex]"));
  await frame();
  times.push(performance.now() - t);
}
const rows = document.querySelectorAll("main tbody tr[aria-rowindex]").length;
times.sort((a, b) => a - b);
return { median_ms: times[4], max_ms: times[8], rendered_rows: rows, stored: (await call("get_all_tx")).length };
