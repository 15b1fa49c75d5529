#!/usr/bin/env python3
"""Fails when the folders of a tree include each other in a cycle.

    include_cycles.py ROOT [PREFIX]

Each #include "folder/file.h" from a file in ROOT/A/ is an edge A -> folder
(with PREFIX, includes are written "PREFIX/folder/file.h", as sim/'s are);
the folders must form layers (in src/: shell over screens over ui over data
over platform), so the graph has to be acyclic. The files at the top of ROOT
are one more node, "(top)": a folder that includes one of them and is
included by one of them closes a circle like any other. Prints every cycle
found."""

import pathlib
import re
import sys

TOP = "(top)"


def include_pattern(prefix):
    lead = re.escape(prefix + "/") if prefix else ""
    return re.compile(r'^\s*#\s*include\s+"' + lead + r'([^"]+)"', re.MULTILINE)


def node_of(parts):
    """The folder a path inside ROOT belongs to, or TOP for a file at the top."""
    return parts[0] if len(parts) > 1 else TOP


def folder_graph(src, prefix=""):
    include = include_pattern(prefix)
    graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".S") or not path.is_file():
            continue
        folder = node_of(path.relative_to(src).parts)
        for included in include.findall(path.read_text(encoding="utf-8", errors="replace")):
            if not (src / included).is_file():
                continue  # a system or generated header, or another tree's
            target = node_of(pathlib.PurePosixPath(included).parts)
            if target != folder:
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
