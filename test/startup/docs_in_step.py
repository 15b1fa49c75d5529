#!/usr/bin/env python3
"""--help, the man pages and the README name the same options and window keys.

Every option --help lists must be in the program's man page and in the
README's section on running the programs, and every option those name must
be one --help lists: an option added, renamed or dropped in one place fails
here until the others follow. monochart's page takes the options of tavir's
by reference. The composite controls' ranges, defaults and window steps,
which --help prints from the table the parser and the window use, must be
what tavir's man page says for each.
"""

import argparse
import re
import subprocess
import sys

WINDOW_KEYS = ["F11", "F12", "Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4", "Ctrl+F5", "Ctrl+F6",
               "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Alt+Enter"]
# --help's line of a composite control: option, value word, meaning, range, default.
CONTROL_LINE = re.compile(r"^  (--composite-[a-z]+) [A-Z]+ +.*, (-?[0-9.]+) to (-?[0-9.]+) "
                          r"\((-?[0-9.]+)\)$", re.M)
# --help's steps: "... move in steps: hue 5, saturation 0.1, ...;"
STEPS = re.compile(r"move in steps: (.*?);", re.S)


def composite_faults(help_text, man):
    """The man page's paragraph of each composite control against --help."""
    faults = []
    controls = CONTROL_LINE.findall(help_text)
    steps_found = STEPS.search(help_text)
    if not controls or not steps_found:
        return ["tavir --help lists no composite controls with their ranges and steps"]
    steps = dict(item.split() for item in " ".join(steps_found.group(1).split()).split(", "))
    for option, low, high, default in controls:
        name = option[len("--composite-"):]
        if name not in steps:
            faults.append(f"tavir --help gives no window step for {option}")
            continue
        paragraph = re.search(r"^\.BI " + re.escape(option) + r" .*?\n(.*?)(?=^\.TP|^\.SH|\Z)",
                              man, re.S | re.M)
        want = f"{low} to {high} (default {default}; the window's keys step it by {steps[name]})"
        if not paragraph or want not in " ".join(paragraph.group(1).split()):
            faults.append(f"docs/man/tavir.1 does not say '{want}' for {option}")
    return faults
OPTION = re.compile(r"--[a-z][a-z0-9-]*[a-z0-9]")


def options_in(text):
    # A family written as --name-* stands for the options --help lists one by one.
    return set(OPTION.findall(re.sub(r"--[a-z0-9-]+-\*", "", text)))


def man_text(path):
    with open(path, encoding="utf-8") as f:
        # roff's \- is the minus sign a reader types.
        return f.read().replace("\\-", "-")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--monochart", required=True)
    parser.add_argument("--source", required=True)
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
        man = man_text(f"{args.source}/docs/man/{name}.1")
        if name != "tavir":
            man += man_text(f"{args.source}/docs/man/tavir.1")
        for place, text in ((f"docs/man/{name}.1", man), ("README.md", readme)):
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
        if name == "tavir":
            faults += composite_faults(help_text, man_text(f"{args.source}/docs/man/tavir.1"))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
