#!/usr/bin/env python3
"""Fails when a process of the build tree outlives the tests: one whose
executable is in the build folder, or whose command line names it (a test
script started with the build's programs as arguments), other than this
check, the ctest that runs it and the tests ctest still runs (a process a
test left behind no longer descends from ctest). Each one found is named, with its parent
and command line; ending it is left to whoever reads the list."""

import os
import sys


def ancestors():
    """This process and those above it (ctest, the shell that started it)."""
    pids, pid = set(), os.getpid()
    while pid > 1:
        pids.add(pid)
        try:
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return pids


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def under(pid, runner):
    """Whether pid descends from runner: a test the runner still runs."""
    while pid > 1:
        if pid == runner:
            return True
        pid = parent_of(pid)
    return False


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def main():
    tree = os.path.realpath(sys.argv[1]) + "/"
    mine = ancestors()
    runner = os.getppid()  # ctest: what it still runs is no leftover
    left = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in mine or under(int(name), runner):
            continue
        pid = int(name)
        try:
            exe = os.readlink(f"/proc/{pid}/exe").removesuffix(" (deleted)")
        except OSError:
            exe = ""
        words = [w.decode(errors="replace") for w in read(f"/proc/{pid}/cmdline").split(b"\0") if w]
        # By name only, never resolved here: a relative path or /dev/fd/N
        # means something else in that process.
        if not exe.startswith(tree) and not any(w.startswith(tree) for w in words):
            continue
        status = read(f"/proc/{pid}/status").decode(errors="replace")
        parent = next((line.split()[1] for line in status.splitlines()
                       if line.startswith("PPid:")), "?")
        left.append(f"pid {pid} (parent {parent}): {' '.join(words)[:300] or exe}")
    if left:
        print(f"{len(left)} process(es) of {tree} outlived the tests:")
        for line in left:
            print("  " + line)
        return 1
    print(f"no process of {tree} is left")
    return 0


if __name__ == "__main__":
    sys.exit(main())
