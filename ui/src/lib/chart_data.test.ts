import type { ChartConfiguration } from "chart.js";
import { _updateBezierControlPoints } from "chart.js/helpers";
import { describe, expect, it } from "vitest";
import { hasData, withMonotoneLines } from "./chart_data";

const line = (...data: (number | null)[]): ChartConfiguration => ({ type: "line", data: { labels: [], datasets: [{ data }] } });

// The curve's control points as the library lays them through the points: a Bézier piece lies
// within its control points, so the line stays within its values when they do.
function controlRange(values: number[], options: Record<string, unknown>) {
  const points = values.map((v, i) => ({ x: i * 40, y: -v, skip: false, cp1x: 0, cp1y: 0, cp2x: 0, cp2y: 0 }));
  _updateBezierControlPoints(points as never, options as never, { left: 0, top: -1e9, right: 1e9, bottom: 1e9 } as never, false, "x");
  const ys = points.flatMap((p) => [-p.cp1y, -p.cp2y]);
  return [Math.min(...ys), Math.max(...ys)];
}

describe("charts", () => {
  it.each([
    ["no datasets", { type: "line", data: { labels: [], datasets: [] } } as ChartConfiguration, false],
    ["only zeros", line(0, 0, 0), false],
    ["gaps and zeros", line(null, 0, Number.NaN), false],
    ["one value", line(0, 0, 12.5), true],
    ["a value below zero", line(-3), true],
    ["points given as objects", { type: "line", data: { datasets: [{ data: [{ x: 1, y: 0 }, { x: 2, y: 4 }] }] } } as ChartConfiguration, true],
  ])("tells whether there is something to draw: %s", (_, config, drawn) => {
    expect(hasData(config)).toBe(drawn);
  });

  it("draws every line as a monotone curve, bars as they are", () => {
    const config = withMonotoneLines({
      type: "bar",
      data: { labels: [], datasets: [{ data: [1] }, { type: "line", data: [1], tension: 0.25 }] },
    } as ChartConfiguration);
    expect(config.data.datasets.map((d) => (d as { cubicInterpolationMode?: string }).cubicInterpolationMode)).toEqual([undefined, "monotone"]);
    expect(withMonotoneLines(line(1, 2)).data.datasets[0]).toMatchObject({ cubicInterpolationMode: "monotone" });
  });

  it("keeps a line within the highest and lowest of its values", () => {
    // Income of a year: nothing until May, then the salary every month.
    const income = [0, 0, 0, 0, 0, 2800, 2800, 2800, 2800, 2800, 2800, 2800];
    const dataset = withMonotoneLines(line(...income)).data.datasets[0] as unknown as Record<string, unknown>;
    const [low, high] = controlRange(income, { ...dataset, tension: 0.25 });
    expect(low).toBeGreaterThanOrEqual(0);
    expect(high).toBeLessThanOrEqual(2800);
    // The tension curve the year view drew swings above the salary.
    expect(controlRange(income, { tension: 0.25 })[1]).toBeGreaterThan(2800);
  });
});
