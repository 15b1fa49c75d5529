#!/usr/bin/env python3
"""Fails when code outside a card's own folder names a display card's type.

    card_names.py ROOT

The machine keeps a list of cards and every layer above the cards asks them
through the one card interface (sim/card/), so a new card means a new folder
and a line where the presets are built, not edits all over. This check reads
every source file of sim/, host/, web/, bench/ and src/ under ROOT, except the
cards' folders (sim/cga/, sim/mda/, sim/ega_vga/) and sim/presets.cpp, and
prints each line that names a card's state or adapter type, its scan, or an
accessor that picks one card out of the machine (the presets table, which
says what cards each machine has, is read by name where a preset is chosen). The tests (test/) look at a
card from outside, as a logic analyser would, and may name it."""

import pathlib
import re
import sys

CARDS = ("cga", "mda", "ega_vga")
TYPES = ("Cga", "Mda", "EgaVga")
OWN = {f"sim/{card}" for card in CARDS} | {"sim/presets.cpp"}
SEARCHED = ("sim", "host", "web", "bench", "src")
NAMING = re.compile(
    r"\b(?:" + "|".join(TYPES) + r")(?:State|Adapter)\b"
    r"|\bscan_(?:" + "|".join(CARDS) + r")\b"
    r"|\b(?:" + "|".join(CARDS) + r")_state\s*\("
    r"|(?:\.|->)\s*(?:has_)?(?:" + "|".join(CARDS) + r")\s*\(\s*\)"
    r'|#\s*include\s+"sim/(?:' + "|".join(CARDS) + r")/(?:adapter|scan)\.h\"")


def own(relative):
    return any(relative == o or relative.startswith(o + "/") for o in OWN)


def namings(root):
    found = []
    for top in SEARCHED:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c", ".js") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            if own(relative):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                if NAMING.search(line):
                    found.append(f"{relative}:{number}: {line.strip()}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    if not (root / "sim" / "card").is_dir():
        print(f"{root} has no sim/card/: not the project's root")
        return 1
    found = namings(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} lines name a card outside its folder; ask the card "
              "interface (sim/card/video_adapter.h) instead")
        return 1
    print("no card named outside its folder and the presets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
