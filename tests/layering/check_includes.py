#!/usr/bin/env python3
"""Checks the include layering of src/: check_includes.py <src dir> <area graph file>.

The graph file (written by cmake/areas.cmake) has one "folder:dep,dep" line per area, the areas
it links. A file in src/<folder>/ may include "<area>/..." headers only of its own area and of
the areas it links, directly or through them; the graph itself must have no cycle, so every
dependency points downward (base -> json -> store/framework -> ... -> commands -> startup).
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_graph(path):
    graph = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            folder, _, deps = line.partition(":")
            graph[folder] = [d for d in deps.split(",") if d]
    return graph


def normalise(graph):
    """Maps library names (framework_gtk) to folders (framework/gtk) where such a folder is an area."""
    folders = set(graph)
    by_library = {folder.replace("/", "_"): folder for folder in folders}
    return {folder: [by_library.get(dep, dep) for dep in deps] for folder, deps in graph.items()}


def closure(graph, area, seen=None):
    seen = set() if seen is None else seen
    for dep in graph.get(area, []):
        if dep not in seen:
            seen.add(dep)
            closure(graph, dep, seen)
    return seen


def find_cycle(graph):
    state = {}

    def visit(area, path):
        state[area] = "open"
        for dep in graph.get(area, []):
            if state.get(dep) == "open":
                return path + [area, dep]
            if dep not in state:
                found = visit(dep, path + [area])
                if found:
                    return found
        state[area] = "done"
        return None

    for area in graph:
        if area not in state:
            found = visit(area, [])
            if found:
                return found
    return None


def area_of_file(relative, areas):
    """The deepest area folder that holds the file ("framework/gtk" before "framework")."""
    folder = os.path.dirname(relative)
    while True:
        key = folder if folder else "."
        if key in areas:
            return key
        if not folder:
            return None
        folder = os.path.dirname(folder)


def area_of_include(include, areas):
    parts = include.split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in areas:
            return candidate
    return None


def main():
    src, graph_file = sys.argv[1], sys.argv[2]
    graph = normalise(read_graph(graph_file))
    problems = []
    cycle = find_cycle(graph)
    if cycle:
        problems.append("the areas depend on each other in a cycle: " + " -> ".join(cycle))
    areas = set(graph)
    checked = 0
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src)
            area = area_of_file(relative, areas)
            if area is None:
                problems.append("%s: belongs to no area of the graph" % relative)
                continue
            allowed = closure(graph, area) | {area}
            with open(path, encoding="utf-8") as f:
                text = f.read()
            checked += 1
            for include in INCLUDE.findall(text):
                target = area_of_include(include, areas)
                if target is None:
                    problems.append('%s: includes "%s", which is in no area' % (relative, include))
                elif target not in allowed:
                    problems.append('%s (area %s): includes "%s" of area %s, which it does not link'
                                    % (relative, area, include, target))
    for problem in problems:
        print(problem)
    print("layering: %d files checked, %d problems" % (checked, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
