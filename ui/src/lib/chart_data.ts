// What every chart shares before it is drawn: whether it has anything to show (a chart of
// nothing but zeros is an empty axis), and lines that never leave the range of their values
// (a monotone curve through the points, where a tension curve would swing past a peak).
import type { ChartConfiguration } from "chart.js";

const valueOf = (point: unknown): number | null => {
  if (typeof point === "number") return point;
  if (point && typeof point === "object" && "y" in point && typeof point.y === "number") return point.y;
  return null;
};

export function hasData(config: ChartConfiguration): boolean {
  return config.data.datasets.some((d) =>
    (d.data as unknown[]).some((p) => {
      const v = valueOf(p);
      return v !== null && Number.isFinite(v) && v !== 0;
    }),
  );
}

export function withMonotoneLines(config: ChartConfiguration): ChartConfiguration {
  const isLine = (type: string | undefined) => (type ?? config.type) === "line";
  const datasets = config.data.datasets.map((d) => (isLine(d.type) ? { ...d, cubicInterpolationMode: "monotone" as const } : d));
  return { ...config, data: { ...config.data, datasets } } as ChartConfiguration;
}
