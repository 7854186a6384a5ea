import { describe, expect, it } from "vitest";
import { positionInPixels } from "./window_picture";

describe("positions in the window's picture", () => {
  it.each([
    // A drop-down 200 pixels wide whose arrow halves of 5 pixels lie 18 and 13 pixels from the right.
    ["calc(100% - 18px) 50%, calc(100% - 13px) 50%", 195, "177px 50%, 182px 50%"],
    ["calc(50% - 2.5px) 0%", 100, "47.5px 0%"],
    // Positions without calc() the picture reads as they are.
    ["0% 0%", 195, "0% 0%"],
    ["right 4px top 50%", 195, "right 4px top 50%"],
  ])("%s in %d pixels of room", (position, room, pixels) => {
    expect(positionInPixels(position, room)).toBe(pixels);
  });
});
