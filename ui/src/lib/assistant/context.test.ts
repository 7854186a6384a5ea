import { describe, expect, it } from "vitest";
import type { ChatEntry, Tx } from "../api/records";
import { buildContext } from "./context";
import { answerToHtml } from "./markup";

const txs: Tx[] = [
  { id: 1, date: "2024-03-01", desc: "Gehalt", category: "Gehalt", amount: 3000, type: "in", account_id: 1, goal_id: 0 },
  { id: 2, date: "2024-03-03", desc: "Miete", category: "Miete", amount: 900, type: "out", account_id: 1, goal_id: 0 },
  { id: 3, date: "2024-02-03", desc: "Miete", category: "Miete", amount: 900, type: "out", account_id: 1, goal_id: 0 },
];
const chat = (id: number, answer = `Antwort ${id}`): ChatEntry => ({ id, timestamp: "", question: `Frage ${id}`, answer });
const base = { month: "2024-03", txs, budgets: [["Miete", 1000]] as [string, number][], goals: [], recurrings: [] };

describe("the assistant's context", () => {
  it("carries the month's figures and the recent exchanges, oldest first, under the German keys", () => {
    const history = [7, 6, 5, 4, 3, 2, 1].map((i) => chat(i));
    const context = JSON.parse(buildContext({ ...base, lang: "de", history }));
    expect(context.aktuellerMonat).toMatchObject({ monat: "2024-03", einnahmen: 3000, ausgaben: 900, sparquote: "70 %", kontostand: 1200 });
    expect(context.vormonat.ausgaben).toBe(900);
    expect(context.budgets).toEqual([{ name: "Miete", limit: 1000, ausgegeben: 900 }]);
    expect(context.letzteGespraeche.map((e: { frage: string }) => e.frage)).toEqual(["Frage 3", "Frage 4", "Frage 5", "Frage 6", "Frage 7"]);
    expect(context.recentConversation).toBeUndefined();
  });

  it("uses the English keys for English and cuts long answers", () => {
    const context = JSON.parse(buildContext({ ...base, lang: "en", history: [chat(1, "x".repeat(2000))] }));
    expect(context.currentMonth.income).toBe(3000);
    expect(context.recentConversation[0].answer).toHaveLength(600);
    expect(context.letzteGespraeche).toBeUndefined();
  });

  it("says so when there is no data at all", () => {
    expect(JSON.parse(buildContext({ ...base, txs: [], lang: "de", history: [] })).keineDaten).toBe(true);
  });
});

describe("answers as markup", () => {
  it("escapes whatever markup the model writes", () => {
    const html = answerToHtml('<img src=x onerror="alert(1)"> <script>alert(2)</script> **fett**');
    expect(html).toBe("<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &lt;script&gt;alert(2)&lt;/script&gt; <strong>fett</strong></p>");
  });

  it("turns lists, paragraphs and code into their elements", () => {
    expect(answerToHtml("Tipps:\n- *weniger* essen\n- `sparen`\n\n1. eins\n2. zwei")).toBe(
      "<p>Tipps:</p><ul><li><em>weniger</em> essen</li><li><code>sparen</code></li></ul><ol><li>eins</li><li>zwei</li></ol>",
    );
  });
});
