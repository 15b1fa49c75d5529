#!/usr/bin/env python3
"""The runners' options are declared once, in host/option_table.cpp, and every
other form is made from it: a second hand-kept copy anywhere in the tree fails
here.

A copy is one of: an option's help words (as --help gives them) in another
source file; a manual page source with an option entry of its own (.TP and
then the option) instead of the generated @OPTIONS@ section; a source file
other than the table comparing a word against four or more option names (a
second parser).
"""

import argparse
import pathlib
import re
import subprocess
import sys

# The table, and the composite controls' own table its rows of them are made from.
TABLES = {"host/option_table.cpp", "host/composite_controls.cpp", "host/composite_controls.h"}
SOURCES = ("host", "src", "sim", "web", "scripts", "docs/man")
SUFFIXES = {".cpp", ".h", ".js", ".html", ".sh", ".in", ".py"}
HELP_ENTRY = re.compile(r"^  (--[a-z0-9-]+)(?:\[=[A-Z]+\]| [^ ]+)?(?: +|\n +)(.*?)(?=^  [^ ]|^$)",
                        re.M | re.S)


def words(text):
    return " ".join(text.split())


def source_text(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    # C++ and JavaScript literals continued on the next line read as one.
    return words(re.sub(r"\"\s*\n\s*\"|'\s*\+\s*\n\s*'", "", text))


def help_phrases(tavir):
    """Each option's own words: its help before its range and default."""
    text = subprocess.run([tavir, "--help"], capture_output=True, text=True, check=True).stdout
    options = text.split("\noptions:\n", 1)[1].split("\n\n", 1)[0] + "\n"
    phrases = {}
    for option, entry in HELP_ENTRY.findall(options):
        said = words(entry)
        said = re.split(r": | \(default ", said)[0]
        if len(said.split()) >= 4:
            phrases[option] = said
    return phrases


def option_faults(root, files, phrases):
    faults = []
    for path in files:
        name = str(path.relative_to(root))
        if name in TABLES:
            continue
        text = source_text(path)
        for option, phrase in phrases.items():
            if phrase in text:
                faults.append(f"{name} holds a copy of {option}'s help: '{phrase}'")
        compared = set(re.findall(r"== \"(--[a-z0-9-]+)\"", text))
        if len(compared & set(phrases) | compared & {"--help", "--version"}) >= 4:
            faults.append(f"{name} compares words with {len(compared)} option names: a second "
                          f"parser ({', '.join(sorted(compared))})")
        if path.suffix == ".in" and "man" in path.parts:
            raw = path.read_text(encoding="utf-8")
            for entry in re.findall(r"^\.TP\n\.B[IR]? (\\-\\-[a-z0-9\\-]+)", raw, re.M):
                faults.append(f"{name} lists the option {entry.replace(chr(92), '')} by hand "
                              f"(the page's @OPTIONS@ section is made from the table)")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    root = pathlib.Path(args.source).resolve()
    files = [path for folder in SOURCES for path in sorted((root / folder).rglob("*"))
             if path.is_file() and path.suffix in SUFFIXES]
    phrases = help_phrases(args.tavir)
    faults = []
    if len(phrases) < 15 or len(files) < 50:
        faults.append(f"too little compared: {len(phrases)} option phrases, {len(files)} files")
    faults += option_faults(root, files, phrases)
    for fault in faults:
        print(fault)
    print(f"{len(phrases)} options' words looked for in {len(files)} files, {len(faults)} copies")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
