// After the restart: every category in the colour the run before showed last, in the table and
// on the dashboard.
await unlock("Sicher123");
const earlier = new Map(JSON.parse(localStorage.getItem("e2e.categoryColours") || "[]"));
check(earlier.size > 10, "the colours of the run before: " + earlier.size);
await openTab("categories");
const rows = () => $$("section[aria-labelledby=cat-list-title] tbody tr");
await waitFor(() => rows().length === earlier.size, "the categories of the run before");
const now = new Map(rows().map((r) => [r.querySelector("strong").textContent, getComputedStyle(r.querySelector(".swatch")).backgroundColor]));
const moved = [...earlier].filter(([name, color]) => now.get(name) !== color).map(([name, color]) => `${name} ${color} → ${now.get(name)}`);
check(moved.length === 0, "colours moved through the restart: " + moved.join(", "));
$("section[aria-labelledby=cat-list-title]").scrollIntoView();
await snap("categories-after-restart");
await openTab("dashboard");
const [slices] = await drawnSeries("[aria-labelledby=pie-title]", "the spending chart");
const sliced = slices.labels.map((name, i) => [name, shownColor(slices.colors[i])]);
check(sliced.length > 0 && sliced.every(([name, color]) => color === now.get(name)), "the chart's slices in the swatches' colours: " + JSON.stringify(sliced));
await snap("dashboard-after-restart");
return report();
