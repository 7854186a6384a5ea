import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scrollKeysFor } from "./scroll_keys";

// Boxes as far as the handler looks at them: their parent, whether they scroll themselves, their
// scroll position and size, and the selectors of scroll_keys.ts they answer to (a control's tag).
class Box {
  scrollTop = 0;
  scrolled: ScrollToOptions[] = [];
  constructor(
    readonly parentElement: Box | null,
    readonly overflowY = "visible",
    readonly scrollHeight = 100,
    readonly clientHeight = 100,
    readonly tag = "div",
  ) {}
  contains(other: Box | null): boolean {
    for (let e = other; e; e = e.parentElement) if (e === this) return true;
    return false;
  }
  closest(selectors: string): Box | null {
    const wanted = selectors.split(", ");
    for (let e: Box | null = this; e; e = e.parentElement) if (wanted.includes(e.tag)) return e;
    return null;
  }
  scrollBy(options: ScrollToOptions) {
    this.scrolled.push(options);
    this.scrollTop = Math.min(Math.max(0, this.scrollTop + (options.top ?? 0)), this.scrollHeight - this.clientHeight);
  }
}

function press(key: string, target: Box | null, outer: Box) {
  const event = { key, target, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, defaultPrevented: false,
    preventDefault() { this.defaultPrevented = true; } };
  scrollKeysFor(() => outer as unknown as HTMLElement)(event as unknown as KeyboardEvent);
  return event.defaultPrevented;
}

describe("scroll keys", () => {
  beforeEach(() => {
    vi.stubGlobal("Element", Box);
    vi.stubGlobal("HTMLElement", Box);
    vi.stubGlobal("getComputedStyle", (e: Box) => ({ overflowY: e.overflowY }));
  });
  afterEach(() => vi.unstubAllGlobals());

  // The screen's box, a list that scrolls inside it, a row of that list and the sidebar beside it.
  const layout = () => {
    const root = new Box(null);
    const screen = new Box(root, "auto", 3000, 600);
    const list = new Box(screen, "auto", 4_400_000, 400);
    const row = new Box(list);
    const sidebar = new Box(root);
    return { root, screen, list, row, sidebar };
  };

  it("scrolls at once the box that holds the focus, and the screen's box from outside it", () => {
    const cases: [string, (l: ReturnType<typeof layout>) => Box | null, keyof ReturnType<typeof layout>, number][] = [
      ["End", (l) => l.list, "list", 4_399_600],
      ["PageDown", (l) => l.row, "list", 350],
      ["ArrowDown", (l) => l.row, "list", 40],
      ["PageDown", (l) => l.sidebar, "screen", 525],
      ["End", () => null, "screen", 2400],
    ];
    for (const [key, target, moved, to] of cases) {
      const l = layout();
      expect(press(key, target(l), l.screen), key).toBe(true);
      expect([l[moved].scrollTop, l[moved].scrolled.at(-1)?.behavior], key).toEqual([to, "instant"]);
    }
  });

  it("goes on to the outer box once the inner one cannot move that way", () => {
    const l = layout();
    l.list.scrollTop = 4_399_600;
    press("PageDown", l.row, l.screen);
    expect([l.list.scrollTop, l.screen.scrollTop]).toEqual([4_399_600, 525]);
    l.screen.scrollTop = 2400;
    // Nothing left to move: the key stays the webview's.
    expect(press("PageDown", l.row, l.screen)).toBe(false);
  });

  it("leaves the keys to a control that uses them", () => {
    const l = layout();
    for (const tag of ["input", "textarea", "select", "dialog"]) {
      const control = new Box(l.list, "visible", 100, 100, tag);
      expect(press("End", control, l.screen), tag).toBe(false);
    }
    expect(press(" ", new Box(l.list, "visible", 100, 100, "button"), l.screen)).toBe(false);
    expect(press("PageDown", new Box(l.list, "visible", 100, 100, "button"), l.screen)).toBe(true);
    expect(l.list.scrollTop).toBe(350);
  });
});
