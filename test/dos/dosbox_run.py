#!/usr/bin/env python3
"""Runs one DOS program in DOSBox, headless, under the KEYDUMP helper.

The program gets its keys from a key file through the helper, which writes a
dump of the BIOS data area and video memory before every key read (STEPnnn.BIN)
and at the program's end (EXIT.BIN). The exit code comes from the DOS shell's
ERRORLEVEL, written to EXIT.TXT by nested IF lines.

As a command:
    dosbox_run.py --program TAVIR.EXE --machine cga --helper KEYDUMP.COM \
                  --keys "Down Enter Esc" --out DIR [-- WORDS...]
prints the exit code and the number of dumps, and leaves them in DIR.
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

import dos_keys

MACHINES = ("cga", "ega", "vgaonly", "hercules")
KEYS_RAN_OUT = 254  # the helper's errorlevel when the key file is used up
DUMP_MAGIC = b"TVDP"
KIND_KEY_WAIT, KIND_EXIT, KIND_KEYS_OUT = 0, 1, 2


class Dump:
    """One dump file: its header and the memory regions it holds."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != DUMP_MAGIC:
            raise ValueError(f"{path}: not a dump file")
        _, self.kind, self.step, self.exit_code, count = struct.unpack_from("<5H", data, 4)
        self.regions = {}
        at = 32
        for k in range(count):
            segment, length = struct.unpack_from("<2H", data, 14 + 4 * k)
            self.regions[segment] = data[at:at + length]
            at += length
        if at != len(data):
            raise ValueError(f"{path}: {len(data)} bytes, header says {at}")

    @property
    def bda(self):
        return self.regions[0x0040]

    @property
    def mode(self):
        return self.bda[0x49]

    def memory(self, segment):
        return self.regions[segment]

    def text_rows(self, segment, columns=80, rows=25):
        """The characters of a text screen, one string a row, trailing blanks cut."""
        memory = self.regions[segment]
        out = []
        for row in range(rows):
            cells = memory[row * columns * 2:(row + 1) * columns * 2:2]
            out.append("".join(chr(c) if 32 <= c < 127 else " " for c in cells).rstrip())
        return out


class Result:
    def __init__(self, folder, exit_code, steps, final):
        self.folder = folder
        self.exit_code = exit_code  # from ERRORLEVEL; None if it was not recorded
        self.steps = steps          # Dump per key read, in order
        self.final = final          # Dump at the program's end, or None


def errorlevel_batch(command, before_exit=()):
    """RUN.BAT: the command, its ERRORLEVEL written to EXIT.TXT, the lines
    before_exit, then EXIT."""
    lines = ["@ECHO OFF", command]
    # IF ERRORLEVEL n means "n or more"; a false IF still creates the target
    # of its redirect, so every line appends to the same file.
    for n in range(256):
        test = f"IF ERRORLEVEL {n} IF NOT ERRORLEVEL {n + 1} " if n < 255 else "IF ERRORLEVEL 255 "
        lines.append(test + f"ECHO {n}>>EXIT.TXT")
    lines += [*before_exit, "EXIT"]
    return "\r\n".join(lines) + "\r\n"


SHARED_SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dosbox_shared.conf")


def shared_settings():
    """The settings every DOSBox and DOSBox-X run gives, as configuration
    lines ending in a newline, without the file's comments."""
    with open(SHARED_SETTINGS) as f:
        return "".join(line for line in f if line.strip() and not line.startswith("#"))


def dosbox_config(machine, folder, mounts=()):
    """DOSBOX.CNF: folder as C:, then the autoexec lines mounts (more
    drives), then the key helper and RUN.BAT from C:."""
    extra = "".join(line + "\n" for line in mounts)
    return f"""[sdl]
fullscreen=false
output=surface
[dosbox]
machine={machine}
memsize=4
captures={folder}
[render]
frameskip=0
[cpu]
core=normal
cycles=max
{shared_settings()}[autoexec]
mount c "{folder}"
{extra}c:
KEYDUMP.COM KEYS.BIN
RUN.BAT
"""


def prepare_folder(folder, files, key_bytes, batch):
    """Empties folder (made when missing) and puts in it files ({DOS name:
    source path}), KEYS.BIN holding key_bytes and RUN.BAT holding batch."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, source in files.items():
        shutil.copy(source, os.path.join(folder, name))
    with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
        f.write(bytes(key_bytes))
    with open(os.path.join(folder, "RUN.BAT"), "w", newline="") as f:
        f.write(batch)


def boot(machine, folder, dosbox="dosbox", timeout=30, mounts=()):
    """Boots DOSBox headless on a folder prepare_folder filled, waits for it
    to end and returns the Result."""
    config = os.path.join(folder, "DOSBOX.CNF")
    with open(config, "w") as f:
        f.write(dosbox_config(machine, os.path.abspath(folder), mounts))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=folder)
    process = subprocess.Popen([dosbox, "-conf", config], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise RuntimeError(f"DOSBox did not finish within {timeout} s (folder {folder})")
    return read_result(folder)


def run(program, machine, key_bytes, helper, words=(), folder=None, dosbox="dosbox", timeout=30):
    """Runs program on machine with key_bytes; returns a Result."""
    if machine not in MACHINES:
        raise ValueError(f"machine {machine!r}: one of {', '.join(MACHINES)}")
    folder = folder or tempfile.mkdtemp(prefix="dosrun-")
    name = os.path.basename(program).upper()
    prepare_folder(folder, {name: program, "KEYDUMP.COM": helper}, key_bytes,
                   errorlevel_batch(" ".join([name, *words])))
    return boot(machine, folder, dosbox, timeout)


def read_result(folder):
    exit_code = None
    exit_text = os.path.join(folder, "EXIT.TXT")
    if os.path.exists(exit_text):
        values = open(exit_text).read().split()
        if len(values) == 1:
            exit_code = int(values[0])
    steps = []
    while os.path.exists(os.path.join(folder, f"STEP{len(steps):03d}.BIN")):
        steps.append(Dump(os.path.join(folder, f"STEP{len(steps):03d}.BIN")))
    final_path = os.path.join(folder, "EXIT.BIN")
    final = Dump(final_path) if os.path.exists(final_path) else None
    return Result(folder, exit_code, steps, final)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--machine", required=True, choices=MACHINES)
    parser.add_argument("--helper", required=True, help="KEYDUMP.COM")
    parser.add_argument("--keys", default="", help="key words, as in the host runner's key scripts")
    parser.add_argument("--out", required=True, help="folder for the dumps")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--timeout", type=float, default=30)
    parser.add_argument("words", nargs="*", help="the program's command line")
    options = parser.parse_args()
    result = run(options.program, options.machine, dos_keys.key_bytes(options.keys), options.helper,
                 options.words, options.out, options.dosbox, options.timeout)
    print(f"exit code {result.exit_code}, {len(result.steps)} key dumps, "
          f"final dump {'yes' if result.final else 'no'}, in {result.folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
