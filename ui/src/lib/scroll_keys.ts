// The keys that scroll a page, for a screen that scrolls in a box of its own. The webview scrolls
// only the box around the focused element; with the focus outside the box (on the sidebar, or on
// nothing) the keys would scroll nothing, so they are handed to the box here.
const kLine = 40;

function scrollStep(key: string, shift: boolean, box: HTMLElement): number | null {
  const page = box.clientHeight * 0.875;
  switch (key) {
    case "PageDown":
      return page;
    case "PageUp":
      return -page;
    case " ":
      return shift ? -page : page;
    case "ArrowDown":
      return kLine;
    case "ArrowUp":
      return -kLine;
    case "Home":
      return -box.scrollHeight;
    case "End":
      return box.scrollHeight;
    default:
      return null;
  }
}

// A keydown handler for the window that scrolls `box()` when the focus lies outside it and the
// key means nothing to the focused control.
export function scrollKeysFor(box: () => HTMLElement | null | undefined): (e: KeyboardEvent) => void {
  return (e) => {
    const target = e.target instanceof Element ? e.target : null;
    const into = box();
    if (!into || e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
    if (target && (into.contains(target) || target.closest("input, select, textarea, [contenteditable], dialog, [role=tablist]"))) return;
    if (e.key === " " && target?.closest("button, a[href], [role=switch]")) return;
    const step = scrollStep(e.key, e.shiftKey, into);
    if (step === null) return;
    e.preventDefault();
    into.scrollBy({ top: step });
  };
}
