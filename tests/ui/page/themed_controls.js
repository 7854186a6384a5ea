// Radio buttons and checkboxes in the theme's colours, read from the window's own picture: the
// chosen one filled with the accent, the others filled as the fields are (never a white disc or
// square on a dark panel) with an edge that stands out from the panel, and a focus ring in the
// theme's focus colour. The arrow keys still move the choice.
await setupDatabase("Sicher123");
await keepRecoveryKey();

const rootColor = (name) => shownColor(getComputedStyle(document.documentElement).getPropertyValue(name).trim());
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// The colour a control stands on: its nearest ancestor's own background.
function panelColor(e) {
  for (let a = e.parentElement; a; a = a.parentElement) {
    const bg = getComputedStyle(a).backgroundColor;
    if (!/^rgba\(.*, 0\)$|^transparent$/.test(bg)) return rgbOf(bg);
  }
  return rgbOf(rootColor("--bg"));
}

// A picture of the window, and a reader of the pixels in an element's box grown by `grow` pixels
// on each side.
async function picture(name) {
  await snap(name);
  const bytes = new Uint8Array(await call("read_binary_file", { path: `${E2E.out}/${name}.png` }));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [bitmap.width, bitmap.height];
  const context = canvas.getContext("2d");
  context.drawImage(bitmap, 0, 0);
  const scale = bitmap.width / innerWidth;
  return (e, grow = 0) => {
    const r = e.getBoundingClientRect();
    const [x, y] = [Math.round((r.left - grow) * scale), Math.round((r.top - grow) * scale)];
    const [w, h] = [Math.round((r.width + 2 * grow) * scale), Math.round((r.height + 2 * grow) * scale)];
    const data = context.getImageData(x, y, w, h).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push({ x: (i / 4) % w, y: Math.floor(i / 4 / w), c: [data[i], data[i + 1], data[i + 2]] });
    return { pixels, w, h };
  };
}

const near = (pixels, color) => pixels.filter((p) => distance(p.c, color) <= 16).length;

// A chosen control is filled with the accent; one not chosen is filled as the fields are and has
// an edge of at least 3:1 against its panel.
function checkControl(name, pixelsOf, e) {
  const { pixels, w, h } = pixelsOf(e);
  const accent = rgbOf(rootColor("--accent"));
  const what = `${name}: the ${e.checked ? "chosen" : "unchosen"} ${e.type}${e.value === "on" ? "" : " " + e.value}`;
  if (e.checked) {
    const share = near(pixels, accent) / pixels.length;
    check(share >= 0.4, `${what} is filled with the accent ${accent}: ${Math.round(share * 100)}% of its pixels`);
    return;
  }
  const middle = pixels.filter((p) => Math.abs(p.x - (w - 1) / 2) <= 2 && Math.abs(p.y - (h - 1) / 2) <= 2);
  const fill = rgbOf(rootColor("--bg"));
  const foreign = middle.filter((p) => distance(p.c, fill) > 16);
  check(foreign.length === 0, `${what} is filled with the fields' colour ${fill}, not ${foreign.slice(0, 3).map((p) => p.c).join(" / ")}`);
  const panel = panelColor(e);
  const edge = Math.max(...pixels.map((p) => contrast(p.c, panel)));
  check(edge >= 3, `${what} stands out from its panel ${panel}: ${edge.toFixed(2)}:1`);
}

// Pixels of the focus colour in the ring around a control, outside its own box.
function focusRing(pixelsOf, e) {
  const grow = 5;
  const { pixels, w, h } = pixelsOf(e, grow);
  const outside = pixels.filter((p) => p.x < grow - 1 || p.y < grow - 1 || p.x > w - grow || p.y > h - grow);
  return near(outside, rgbOf(rootColor("--focus")));
}

await openSettings("general");
let pixelsOf = await picture("settings-general");
for (const name of ["language", "theme"]) {
  const chosen = $(`input[name=${name}]:checked`);
  check(chosen && (name === "language" ? chosen.value === "de" : chosen.value === E2E.theme), `the ${name} chosen: ${chosen?.value}`);
  checkControl("settings", pixelsOf, chosen);
  checkControl("settings", pixelsOf, $(`input[name=${name}]:not(:checked)`));
}

// The switches show their state beyond their word: switched on, their edge takes the colour of
// income, which stands out from the panel and from the edge of a switch that is off; off, they
// show none of it.
const switches = ["assistant", "autostart"].map((name) => ({ name, e: $(`[role=switch][aria-labelledby=${name}-label]`) }));
async function checkSwitches(on) {
  await waitFor(() => switches.every((s) => s.e.getAttribute("aria-checked") === String(on) && s.e.getAttribute("aria-busy") !== "true"),
    `the switches ${on ? "on" : "off"}`);
  const pixelsOf = await picture(`settings-switches-${on ? "on" : "off"}`);
  const income = rgbOf(rootColor("--income"));
  for (const { name, e } of switches) {
    const { pixels, w, h } = pixelsOf(e);
    const edge = near(pixels, income);
    const what = `the ${name} switch ${on ? "on" : "off"}`;
    if (!on) {
      check(edge === 0, `${what} shows none of the colour of income ${income}: ${edge} pixels`);
      continue;
    }
    check(edge >= w + h, `${what} has an edge in the colour of income ${income}: ${edge} pixels around ${w}x${h}`);
    const [panel, off] = [panelColor(e), rgbOf(rootColor("--border"))];
    check(contrast(income, panel) >= 3 && contrast(income, off) >= 3, `${what} stands out from its panel ${panel} ` +
      `(${contrast(income, panel).toFixed(2)}:1) and from the edge ${off} of one off (${contrast(income, off).toFixed(2)}:1)`);
  }
}
await checkSwitches(false);
for (const { name, e } of switches) click(e, "switch on " + name);
await checkSwitches(true);
for (const { name, e } of switches) click(e, "switch off " + name);
await checkSwitches(false);

// The language group is one Tab stop after the section's tab; the arrow keys move the choice.
$("#settings-tab-general").focus();
await pressKeys("Tab");
const german = $("input[name=language][value=de]");
check(document.activeElement === german, `Tab reaches the chosen language, not ${focusName()}`);
pixelsOf = await picture("settings-general-focus");
check(focusRing(pixelsOf, german) >= 20, "the focused radio button has a ring in the focus colour");
await pressKeys("Right");
await waitFor(() => document.documentElement.lang === "en", "the arrow key to choose English");
check(document.activeElement === $("input[name=language][value=en]") && $("input[name=language][value=en]").checked,
  `the arrow key moves the choice with the focus, to ${focusName()}`);
await pressKeys("Left");
await waitFor(() => document.documentElement.lang === "de", "the arrow key to choose German again");

await openSettings("feedback");
const withPicture = $("[data-panel=feedback] input[type=checkbox]");
checkControl("feedback", await picture("settings-feedback"), withPicture);
withPicture.focus();
await pressKeys("space");
await waitFor(() => withPicture.checked, "the space bar to tick the box");
pixelsOf = await picture("settings-feedback-ticked");
checkControl("feedback", pixelsOf, withPicture);
check(focusRing(pixelsOf, withPicture) >= 20, "the focused checkbox has a ring in the focus colour");

// The picture that goes with the feedback shows the window as soon as it stands in the box (read
// from the window's own picture, as the user sees it): not one flat colour, mostly the theme's
// background, with text on it that stands out as the window's does.
const thumbnail = await waitFor(() => {
  const img = $("[data-action=view-screenshot] img");
  return img && img.complete && img.naturalWidth > 0 && img;
}, "the picture of the window, loaded", 30000);
pixelsOf = await picture("settings-feedback-picture");
const shownPixels = pixelsOf(thumbnail, -1).pixels;
const background = rgbOf(rootColor("--bg"));
const colours = new Set(shownPixels.map((p) => p.c.join()));
const backgroundShare = near(shownPixels, background) / shownPixels.length;
const strongest = Math.max(...shownPixels.map((p) => contrast(p.c, background)));
check(colours.size >= 50 && backgroundShare >= 0.3 && strongest >= 3,
  `the feedback's picture shows the window: ${colours.size} colours, ${Math.round(backgroundShare * 100)}% of the ` +
  `background ${background}, text at ${strongest.toFixed(2)}:1`);
return report();
