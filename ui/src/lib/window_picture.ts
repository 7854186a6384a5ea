// A picture of the window, as the feedback sends it. The library that draws it reads no calc()
// in a background's position and would put each drop-down's drawn arrow (App.svelte) in the
// middle of its text; the copy of the page it draws gets those positions in pixels, so that the
// picture shows what the window shows.

// A background position ("calc(100% - 18px) 50%, calc(100% - 13px) 50%") with each
// "calc(P% - Npx)" worked out for a layer that has `room` pixels to move in (the box's width less
// the image's).
export function positionInPixels(position: string, room: number): string {
  return position.replace(
    /calc\((\d+(?:\.\d+)?)% - (\d+(?:\.\d+)?)px\)/g,
    (_, percent: string, pixels: string) => `${(room * Number(percent)) / 100 - Number(pixels)}px`,
  );
}

function arrowsInPixels(copy: Document): void {
  const view = copy.defaultView;
  if (!view) return;
  for (const select of copy.querySelectorAll("select")) {
    const style = view.getComputedStyle(select);
    const image = parseFloat(style.backgroundSize);
    if (!style.backgroundPosition.includes("calc(") || Number.isNaN(image)) continue;
    select.style.backgroundPosition = positionInPixels(style.backgroundPosition, select.clientWidth - image);
  }
}

// The window as a PNG (Base64, without the data-URL prefix), decoded once before it is handed
// out: WebKit paints a large picture that it has not decoded yet as nothing at all and decodes it
// on the side, so that a box showing a fresh picture stood empty for a while, the longer the
// busier the machine.
export async function windowPicture(): Promise<string> {
  const { default: html2canvas } = await import("html2canvas");
  const canvas = await html2canvas(document.body, { logging: false, useCORS: false, scale: 1, onclone: arrowsInPixels });
  const url = canvas.toDataURL("image/png");
  const decoded = new Image();
  decoded.src = url;
  await decoded.decode();
  return url.replace(/^data:image\/png;base64,/, "");
}

export const pictureUrl = (png: string): string => `data:image/png;base64,${png}`;
