// Saves bytes the front end made (a report) to a file the user picks in the native save dialog;
// false when the user cancels.
import type { Client } from "./api/client";

export async function saveBytes(
  client: Client,
  bytes: Uint8Array,
  options: { title: string; defaultPath: string; filterName: string; extension: string },
): Promise<string | null> {
  const path = await client.plugin("plugin:dialog|save", {
    options: {
      title: options.title,
      defaultPath: options.defaultPath,
      filters: [{ name: options.filterName, extensions: [options.extension] }],
    },
  });
  if (!path) return null;
  await client.call("write_binary_file", { path, data: Array.from(bytes) });
  return path;
}
