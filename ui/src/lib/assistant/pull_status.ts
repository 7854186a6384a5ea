// The model server's words for the steps of a model download, in the interface's language. A
// word it does not know is shown as the server sent it.
import { translate, type Lang, type MessageKey } from "../i18n/messages";

const steps: Record<string, MessageKey> = {
  "pulling manifest": "ai.pullStatus.manifest",
  downloading: "ai.pullStatus.downloading",
  "verifying sha256 digest": "ai.pullStatus.verifying",
  "writing manifest": "ai.pullStatus.writing",
  success: "ai.pullStatus.success",
};

export function pullStatusText(status: string, lang: Lang): string {
  const word = status.trim();
  const step = steps[word.toLowerCase()];
  if (step) return translate(lang, step);
  // A part of the model, named by its digest: "pulling 8eeb52dfb3bb".
  const part = /^pulling ((?:sha256:)?[0-9a-f]+)$/i.exec(word);
  if (part) return translate(lang, "ai.pullStatus.layer", { digest: part[1] });
  return status;
}
