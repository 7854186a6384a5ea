// Links in the maker's update notice are opened only when they are https addresses of the
// maker's own hosts: the notice comes from the network, so it must not send the user elsewhere.
export const makerHosts = ["morvane.app", "api.morvane.app", "downloads.morvane.app"] as const;

export function isMakerUrl(text: unknown): text is string {
  if (typeof text !== "string") return false;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  return (
    url.protocol === "https:" &&
    (makerHosts as readonly string[]).includes(url.hostname) &&
    url.port === "" &&
    url.username === "" &&
    url.password === ""
  );
}

// The link of a download notice, wherever the service put it.
export function noticeLink(notice: Record<string, unknown>): string | null {
  for (const key of ["download_url", "url", "link", "download"]) {
    if (isMakerUrl(notice[key])) return notice[key] as string;
  }
  return null;
}

export function noticeText(notice: Record<string, unknown>, lang: string): string {
  for (const key of [`message_${lang}`, "message", "notes", "release_notes", "text"]) {
    if (typeof notice[key] === "string" && notice[key]) return notice[key] as string;
  }
  return "";
}
