// Reads an amount as a person types it: "12,50", "1.234,56", "1,234.56", "12.5", "€ 7".
// With both separators the last one is the decimal mark. With one of them once, German reads
// "1.500" as fifteen hundred and "12,5" as a fraction; English the other way round. A separator
// that occurs more than once groups thousands.
import type { Lang } from "../i18n/messages";

export function parseAmount(text: string, lang: Lang): number | null {
  const s = text.replace(/\s|€|EUR/gi, "");
  if (!/^\d[\d.,]*$/.test(s) || /[.,]$/.test(s)) return null;
  const dots = s.split(".").length - 1;
  const commas = s.split(",").length - 1;
  let decimal = "";
  let grouping = "";
  if (dots && commas) {
    decimal = s.lastIndexOf(".") > s.lastIndexOf(",") ? "." : ",";
    grouping = decimal === "." ? "," : ".";
  } else if (dots || commas) {
    const sep = dots ? "." : ",";
    const thousands = lang === "de" ? "." : ",";
    const after = s.length - s.lastIndexOf(sep) - 1;
    if ((dots || commas) > 1 || (sep === thousands && after === 3)) grouping = sep;
    else decimal = sep;
  }
  const parts = decimal ? s.split(decimal) : [s];
  if (parts.length > 2 || (parts[1] !== undefined && /[.,]/.test(parts[1]))) return null;
  const groups = grouping ? parts[0].split(grouping) : [parts[0]];
  if (groups.length > 1 && (groups[0].length > 3 || groups.slice(1).some((g) => g.length !== 3))) return null;
  if (!grouping && /[.,]/.test(parts[0])) return null;
  const value = Number(groups.join("") + (parts.length === 2 ? "." + parts[1] : ""));
  return Number.isFinite(value) ? value : null;
}
