#!/usr/bin/env python3
"""The runners' options are declared once, in host/option_table.cpp, and the
key names once, in sim/keyboard/key_table.def; every other form is made from
them: a second hand-kept copy anywhere in the tree fails here.

An option table's copy is one of: an option's help words (as --help gives
them) in another source file; a manual page source with an option entry of
its own (.TP and then the option) instead of the generated @OPTIONS@
section; a source file other than the table comparing a word against four or
more option names (a second parser).

A key table's copy is a file other than the table that pairs four or more
key names with their bytes or numbers ("PgUp": 0x49, Escape: 2,
scan::kDown), or lists four or more of the browser's key names the table
holds.
"""

import argparse
import pathlib
import re
import subprocess
import sys

# The table, and the composite controls' own table its rows of them are made from.
TABLES = {"host/option_table.cpp", "host/composite_controls.cpp", "host/composite_controls.h"}
KEY_TABLE = "sim/keyboard/key_table.def"
SOURCES = ("host", "src", "sim", "web", "scripts", "docs/man", "test", "bench", "tools")
SUFFIXES = {".cpp", ".h", ".js", ".html", ".sh", ".in", ".py"}
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from docs_in_step import help_entries, words  # noqa: E402


def source_text(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    # C++ and JavaScript literals continued on the next line read as one.
    return words(re.sub(r"\"\s*\n\s*\"|'\s*\+\s*\n\s*'", "", text))


def help_phrases(tavir):
    """Each option's own words: its help before its range and default."""
    text = subprocess.run([tavir, "--help"], capture_output=True, text=True, check=True).stdout
    phrases = {}
    for option, entry in help_entries(text):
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


def key_table():
    text = (ROOT / KEY_TABLE).read_text(encoding="utf-8")
    names, browser = set(), set()
    for fields in re.findall(r"^(?:KEY|SCRIPT_KEY|WINDOW_KEY)\((.*)\)$", text, re.M):
        parts = [part.strip() for part in fields.split(",")]
        names |= {part.strip('"') for part in parts[:3] if part.strip('"')}
        if len(parts) >= 4 and parts[3].startswith('"'):
            browser.add(parts[3].strip('"'))
    return names, browser - names


def key_faults(files):
    names, browser = key_table()
    name = "|".join(sorted(map(re.escape, names), key=len, reverse=True))
    # A name given its bytes, its number or its scan code constant.
    paired = re.compile(r"[\"']?\b(" + name + r")\b[\"']?\s*:\s*(?:0x[0-9A-Fa-f]+|\d+)\b"
                        r"|\"(" + name + r")\"\s*,\s*\{\s*0x"
                        r"|HostKey::(" + name + r")\s*:\s*return\s*(?:\{|extended)"
                        r"|\bscan(?:_code)?::k(" + name + ")")
    faults = []
    for path in files:
        relative = str(path.relative_to(ROOT))
        # The tests' own expectations, written from the PC's facts, are what
        # the table is checked against, not copies of it.
        if relative == KEY_TABLE or path.name == "one_table.py" or \
                relative.startswith(("test/unit/", "test/e2e/")):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        found = {next(g for g in m.groups() if g) for m in paired.finditer(text)}
        if len(found) >= 4:
            faults.append(f"{relative} pairs {len(found)} key names with their codes, a copy of "
                          f"{KEY_TABLE}: {', '.join(sorted(found)[:6])}")
        listed = {b for b in browser if re.search(r"['\"]?\b" + b + r"\b['\"]?\s*:", text)}
        if len(listed) >= 4:
            faults.append(f"{relative} lists the browser's keys {', '.join(sorted(listed)[:4])} "
                          f"..., a copy of {KEY_TABLE}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    global ROOT
    root = ROOT = pathlib.Path(args.source).resolve()
    files = [path for folder in SOURCES for path in sorted((root / folder).rglob("*"))
             if path.is_file() and path.suffix in SUFFIXES]
    phrases = help_phrases(args.tavir)
    faults = []
    if len(phrases) < 15 or len(files) < 50:
        faults.append(f"too little compared: {len(phrases)} option phrases, {len(files)} files")
    faults += option_faults(root, files, phrases)
    faults += key_faults(files)
    for fault in faults:
        print(fault)
    print(f"{len(phrases)} options' words and the key names looked for in {len(files)} files, "
          f"{len(faults)} copies")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
