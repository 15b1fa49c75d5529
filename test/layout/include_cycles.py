#!/usr/bin/env python3
"""Fails when the folders of a tree include each other in a cycle.

    include_cycles.py ROOT [PREFIX]

Each #include "folder/file.h" from a file in ROOT/A/ is an edge A -> folder
(with PREFIX, includes are written "PREFIX/folder/file.h", as sim/'s are);
the folders must form layers (in src/: shell over screens over ui over data
over platform), so the graph has to be acyclic. Files at the top of ROOT
belong to no folder. Prints every cycle found."""

import pathlib
import re
import sys

def include_pattern(prefix):
    lead = re.escape(prefix + "/") if prefix else ""
    return re.compile(r'^\s*#\s*include\s+"' + lead + r'([^"/]+)/[^"]+"', re.MULTILINE)


def folder_graph(src, prefix=""):
    include = include_pattern(prefix)
    graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".S") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder == path.name:
            continue  # a file at the top of src/
        for target in include.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target != folder and (src / target).is_dir():
                graph.setdefault(folder, {}).setdefault(target, set()).add(
                    str(path.relative_to(src)))
    return graph


def cycles(graph):
    """Every elementary cycle, each once, starting at its smallest folder."""
    found = []

    def walk(start, node, path):
        for nxt in sorted(graph.get(node, {})):
            if nxt == start:
                found.append(path + [start])
            elif nxt not in path and nxt > start:
                walk(start, nxt, path + [nxt])

    for start in sorted(graph):
        walk(start, start, [start])
    return found


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    prefix = sys.argv[2] if len(sys.argv) > 2 else ""
    graph = folder_graph(src, prefix)
    if not graph:
        print(f"no includes between folders found under {src}")
        return 1
    found = cycles(graph)
    for cycle in found:
        print(" -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"    {a} -> {b}: {', '.join(sorted(graph[a][b]))}")
    if found:
        return 1
    for folder in sorted(graph):
        print(f"{folder} -> {', '.join(sorted(graph[folder]))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
