// The keys that scroll a page, for a screen that scrolls in a box of its own. The webview scrolls
// only the box around the focused element; with the focus outside the box (on the sidebar, or on
// nothing) the keys would scroll nothing, so they are handed to the box here. With the focus
// inside, they scroll the nearest box around it that can still move that way, as the webview
// would; but the webview animates such a scroll and drops a scrolling key pressed while the
// animation runs (End and at once Home stayed at the end), so the page scrolls at once instead.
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

function scrollsItself(e: Element): boolean {
  return /^(auto|scroll)$/.test(getComputedStyle(e).overflowY);
}

function canMove(box: HTMLElement, down: boolean): boolean {
  return down ? box.scrollTop + box.clientHeight < box.scrollHeight - 1 : box.scrollTop > 0;
}

// The box a key that moves `down` (or up) scrolls: from the focused element outwards to `outer`,
// the first that scrolls itself and can still move that way; `outer` when the focus lies outside.
function boxToScroll(target: Element | null, outer: HTMLElement, down: boolean): HTMLElement | null {
  if (!target || !outer.contains(target)) return outer;
  for (let e: Element | null = target; e; e = e.parentElement) {
    if (e instanceof HTMLElement && (e === outer || scrollsItself(e)) && canMove(e, down)) return e;
    if (e === outer) break;
  }
  return null;
}

// A keydown handler for the window that scrolls `box()`, or the box inside it that holds the
// focus, when the key means nothing to the focused control.
export function scrollKeysFor(box: () => HTMLElement | null | undefined): (e: KeyboardEvent) => void {
  return (e) => {
    const target = e.target instanceof Element ? e.target : null;
    const outer = box();
    if (!outer || e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
    if (target?.closest("input, select, textarea, [contenteditable], dialog, [role=tablist]")) return;
    if (e.key === " " && target?.closest("button, a[href], [role=switch]")) return;
    const way = scrollStep(e.key, e.shiftKey, outer);
    const into = way === null ? null : boxToScroll(target, outer, way > 0);
    const step = into && scrollStep(e.key, e.shiftKey, into);
    if (!into || !step) return;
    e.preventDefault();
    into.scrollBy({ top: step, behavior: "instant" });
  };
}
