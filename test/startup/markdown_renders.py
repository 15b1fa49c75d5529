#!/usr/bin/env python3
"""The Markdown files render as written: each is parsed with cmark-gfm (the
GitHub dialect, tables included) and fails here when a code block holds a
fence line (a fence that did not close where it was meant to, so that the
text after it shows as code) or runs on to the end of the file, or when a
table or heading of the text is lost inside a block."""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

FILES = ["README.md", "docs/dos.md", "docs/gallery/README.md", "host/README.md",
         "sim/README.md"]
FENCE = re.compile(r"^ {0,3}(```|~~~)")


def faults_of(path, name):
    lines = path.read_text(encoding="utf-8").splitlines()
    xml = subprocess.run(["cmark-gfm", "--sourcepos", "-e", "table", "-t", "xml", str(path)],
                         capture_output=True, text=True, check=True).stdout
    tree = ElementTree.fromstring(xml)
    faults = []
    for node in tree.iter():
        if not node.tag.endswith("code_block"):
            continue
        start, end = (int(part.split(":")[0]) for part in node.get("sourcepos").split("-"))
        text = node.text or ""
        where = f"{name}:{start}-{end}"
        for line in text.splitlines():
            if FENCE.match(line) or line.startswith(("## ", "<table>", "| ")):
                faults.append(f"{where}: a code block holds '{line[:40]}': a fence was not "
                              f"closed where it was meant to be")
                break
        last = max((k for k, line in enumerate(lines, 1) if line.strip()), default=0)
        if end >= last and not FENCE.match(lines[end - 1]):
            faults.append(f"{where}: a code block runs on to the end of the file")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("files", nargs="*", help="instead of the tree's own Markdown files")
    args = parser.parse_args()
    if not shutil.which("cmark-gfm"):
        print("cmark-gfm is not installed (scripts/install-deps.sh --test installs it)")
        return 1
    root = pathlib.Path(args.source)
    paths = [(pathlib.Path(f), f) for f in args.files] or \
        [(root / f, f) for f in FILES if (root / f).exists()]
    faults = [fault for path, name in paths for fault in faults_of(path, name)]
    for fault in faults:
        print(fault)
    print(f"{len(paths)} Markdown files parsed, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
