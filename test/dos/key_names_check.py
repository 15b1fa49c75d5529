#!/usr/bin/env python3
"""Checks that the DOS tests' key words (dos_keys.py, which reads the key
table sim/keyboard/key_table.def as text) give the bytes the host runner's
key scripts give (the C++ that includes the table): every name and alias
either side knows, in other letter cases too, every single character and raw
byte, and scripts with repeats. The runner's names come from its --help
text, its bytes from runner_key_bytes (the runner's own parser). Exit status
1 on any difference."""

import argparse
import pathlib
import re
import string
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import dos_keys  # noqa: E402


def dos_key_names():
    names = list(dos_keys.NAMED)
    for row in dos_keys.ALT_ROWS:
        names += [f"Alt+{letter}" for letter in row]
    names += [f"Ctrl+{letter}" for letter in string.ascii_uppercase]
    return names


def help_entry(help_text, heading):
    # "  named keys:          Esc, Enter, ..." and its lines indented under it.
    found = re.search(r"^  " + heading + r": +(.*?)\n(?!   )", help_text, re.M | re.S)
    if not found:
        sys.exit(f"no '{heading}:' entry in --help")
    return [name.strip() for name in found.group(1).split(",") if name.strip()]


def runner_key_names(tavir):
    """The names --help lists, and its aliases as {alias: name}."""
    help_text = subprocess.run([tavir, "--help"], capture_output=True, text=True,
                               check=True).stdout
    aliases = help_entry(help_text, "their aliases")
    aliases[-1] = aliases[-1].replace(" (any letter case)", "")
    return help_entry(help_text, "named keys"), dict(a.split("=") for a in aliases)


def runner_bytes(program, scripts):
    lines = subprocess.run([program] + scripts, capture_output=True, text=True,
                           check=True).stdout.splitlines()
    if len(lines) != len(scripts):
        sys.exit(f"{program} answered {len(lines)} lines for {len(scripts)} scripts")
    return [None if line.startswith("refused") else [int(b, 16) for b in line.split()]
            for line in lines]


def dos_bytes(script):
    try:
        return dos_keys.key_bytes(script)
    except ValueError:
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner-bytes", required=True)
    parser.add_argument("--tavir", required=True)
    args = parser.parse_args()

    runner_names, runner_aliases = runner_key_names(args.tavir)
    names = sorted(set(dos_key_names()) | set(runner_names) | set(runner_aliases) |
                   set(dos_keys.ALIASES))
    other_case = [name.upper() for name in names] + [name.lower() for name in names]
    lower_letters = [f"{kind}+{letter.lower()}" for kind in ("Alt", "Ctrl")
                     for letter in string.ascii_uppercase]
    characters = [chr(c) for c in range(0x21, 0x7F)]
    raw = [f"0x{b:02x}" for b in range(256)] + ["0X1B", "0xAB", "0xaB"]
    refused = ["F11", "F0", "Ctrl+1", "Alt+1", "Alt+", "0x1", "0x123", "0xG0", "Nothing"]
    scripts = ["Down*3 Esc", "a*2 Enter", "0x41*2 Up*1", "Alt+B*2 F10", "* ** *3"]
    cases = names + other_case + lower_letters + characters + raw + refused + scripts

    failures = []
    for case, runner in zip(cases, runner_bytes(args.runner_bytes, cases)):
        dos = dos_bytes(case)
        if dos != runner:
            failures.append(f"{case!r}: dos_keys.py {dos}, runner {runner}")
    missing = sorted(set(runner_names) - set(dos_key_names()))
    if missing:
        failures.append(f"runner names that dos_keys.py does not list: {missing}")
    if runner_aliases != dos_keys.ALIASES:
        failures.append(f"aliases: runner {runner_aliases}, dos_keys.py {dos_keys.ALIASES}")
    known = [name for name in names if dos_bytes(name) is not None]
    if len(known) < 60 or len(runner_names) < 60:
        failures.append(f"too few names compared: {len(known)} known, {len(runner_names)} listed")
    for failure in failures:
        print(failure)
    print(f"{len(cases)} key words and scripts compared, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
