#!/usr/bin/env python3
"""--help, the built man pages and the README name the same options and window keys.

Every option --help lists must be in the program's built man page and in the
README's section on running the programs, and every option those name must
be one --help lists: an option added, renamed or dropped in one place fails
here until the others follow. Each built page's option section must hold
every option with --help's own words for it (both are made from one table),
and no page may keep a placeholder the build did not fill. Every frame rate
the texts give ("59.92 Hz", "70.09 Hz on the VGA") must be one the machines
run at as --list-machines gives them, and the rate of the adapter it names.
"""

import argparse
import pathlib
import re
import subprocess
import sys

RATE_TEXTS = ["README.md", "docs/dos.md", "docs/gallery/README.md", "host/README.md",
              "sim/README.md", "docs/dos/README.TXT.in"]
WINDOW_KEYS = ["F11", "F12", "Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4", "Ctrl+F5", "Ctrl+F6",
               "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Alt+Enter"]
# --help's entry of an option: its name, then its words up to the next entry.
HELP_ENTRY = re.compile(r"^  (--[a-z0-9-]+)(?:\[=[A-Z]+\]| [^ ]+)?(?: +|\n +)(.*?)(?=^  [^ ]|^$)",
                        re.M | re.S)


def words(text):
    return " ".join(text.split())


def help_entries(help_text):
    """(option, its words) for each entry of --help's options."""
    options = help_text.split("\noptions:\n", 1)[1].split("\n\n", 1)[0] + "\n"
    return HELP_ENTRY.findall(options)


def section_faults(name, help_text, man):
    """Each option of --help in the page's OPTIONS section, in --help's words."""
    entries = help_entries(help_text)
    found = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", man, re.S | re.M)
    if len(entries) < 20 or not found:
        return [f"{name}: {len(entries)} options read from --help, OPTIONS section found: "
                f"{bool(found)}"]
    # The page as a reader sees it: no font changes, quotes or line breaks.
    page = words(re.sub(r"\\f[BIRP]|^\.[A-Z]+ ?|\"", "", found.group(1), flags=re.M))
    faults = []
    for option, text in entries:
        said = words(text)
        said = said[0].upper() + said[1:]
        if said not in page:
            faults.append(f"build/man/{name}.1 does not give {option} as --help does: '{said}'")
    return faults


OPTION = re.compile(r"--[a-z][a-z0-9-]*[a-z0-9]")


def options_in(text):
    # A family written as --name-* stands for the options --help lists one by one.
    return set(OPTION.findall(re.sub(r"--[a-z0-9-]+-\*", "", text)))


def man_text(path):
    with open(path, encoding="utf-8") as f:
        # roff's \- is the minus sign a reader types.
        return f.read().replace("\\-", "-").replace("\\&", "")


RATE = re.compile(r"(\d+\.\d\d) Hz(?:(?: for| on| at)(?: the)? (CGA|EGA|VGA|MDA)\b)?")
ADAPTER_OF = {"cga": "CGA", "ega": "EGA", "vga": "VGA", "mda": "MDA"}


def rate_faults(tavir, texts):
    listing = subprocess.run([tavir, "--list-machines"], capture_output=True, text=True,
                             check=True).stdout
    rates = {}
    for machine, block in re.findall(r"^(\S+) .*\n((?: .*\n)*)", listing, re.M):
        if machine in ADAPTER_OF:
            rates[ADAPTER_OF[machine]] = set(re.findall(r"(\d+\.\d\d) Hz", block))
    every = set().union(*rates.values()) if rates else set()
    if len(rates) != 4:
        return [f"--list-machines gave the rates of {sorted(rates)}, not the four adapters'"]
    faults = []
    for place, text in texts:
        for rate, adapter in RATE.findall(" ".join(text.split())):
            if rate not in every:
                faults.append(f"{place} says {rate} Hz; the machines run at {sorted(every)}")
            elif adapter and rate not in rates[adapter]:
                faults.append(f"{place} gives the {adapter} {rate} Hz; it runs at "
                              f"{sorted(rates[adapter])}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--monochart", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--man", required=True, help="the built manual pages' folder")
    args = parser.parse_args()
    with open(f"{args.source}/README.md", encoding="utf-8") as f:
        readme = f.read()
    section = re.search(r"^## Running on the simulated PC\n(.*?)^## ", readme, re.S | re.M)
    if not section:
        print("README.md has no section '## Running on the simulated PC'")
        return 1
    readme = section.group(1)
    faults = []
    for name, exe in (("tavir", args.tavir), ("monochart", args.monochart)):
        help_text = subprocess.run([exe, "--help"], capture_output=True, text=True,
                                   check=True).stdout
        listed = options_in(help_text)
        man = man_text(f"{args.man}/{name}.1")
        faults += section_faults(name, help_text, man)
        if "@" in man:
            faults.append(f"build/man/{name}.1 keeps a placeholder: "
                          f"{re.findall(r'@[A-Z_]*@?', man)[:3]}")
        for place, text in ((f"build/man/{name}.1", man), ("README.md", readme)):
            for option in sorted(listed - options_in(text)):
                faults.append(f"{name} --help lists {option}, {place} does not")
            for option in sorted(options_in(text) - listed):
                faults.append(f"{place} names {option}, which {name} --help does not list")
            for key in WINDOW_KEYS:
                if key not in text:
                    faults.append(f"{place} does not name the window's key {key}")
        for key in WINDOW_KEYS:
            if key not in help_text:
                faults.append(f"{name} --help does not name the window's key {key}")
    texts = [(name, (pathlib.Path(args.source) / name).read_text(encoding="utf-8"))
             for name in RATE_TEXTS if (pathlib.Path(args.source) / name).exists()]
    texts += [(f"build/man/{page}.1", man_text(f"{args.man}/{page}.1"))
              for page in ("tavir", "monochart")]
    faults += rate_faults(args.tavir, texts)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
