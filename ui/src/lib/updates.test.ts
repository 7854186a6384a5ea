import { describe, expect, it } from "vitest";
import { isMakerUrl, noticeLink } from "./updates";

describe("links of the maker's notice", () => {
  it.each([
    ["https://morvane.app/download", true],
    ["https://downloads.morvane.app/Morvane-1.1.AppImage", true],
    ["https://MORVANE.app/x", true],
    ["http://morvane.app/download", false],
    ["https://morvane.app:8443/x", false],
    ["https://evil.morvane.app/x", false],
    ["https://morvane.app.evil.example/x", false],
    ["https://user@morvane.app/x", false],
    ["javascript:alert(1)", false],
    ["not a url", false],
  ])("%s is allowed: %s", (url, allowed) => expect(isMakerUrl(url)).toBe(allowed));

  it("takes the first allowed link of the notice", () => {
    expect(noticeLink({ url: "http://morvane.app/x", download_url: "https://morvane.app/y" })).toBe("https://morvane.app/y");
    expect(noticeLink({ url: "https://example.org/" })).toBeNull();
  });
});
