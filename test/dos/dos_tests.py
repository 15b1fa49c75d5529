#!/usr/bin/env python3
"""The DOS build's tests: TAVIR.EXE, MONOCHRT.COM and the runtime probe run in
DOSBox under the KEYDUMP helper, observed through the dumps, the exit code
and the console text; and the same key sequences run on the host build,
compared with DOSBox dump by dump.

    dos_tests.py --list
    dos_tests.py --case NAME --dos-dir DIR --helper KEYDUMP.COM [--host-dir DIR] ...

Exit status 0 pass, 1 fail, 77 skipped (a tool or an executable is missing).
"""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys

import dos_keys
import dosbox_run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from verdicts import SKIP, Failure, check  # noqa: E402,F401 (the DOSBox-X tests use them from here)


# The mode DOSBox starts each machine in, which tavir must give back at exit.
START_MODE = {"cga": 0x03, "ega": 0x03, "vgaonly": 0x03, "hercules": 0x07}
# The host presets that model the DOSBox machines.
HOST_MACHINE = {"cga": "cga", "ega": "ega", "vgaonly": "vga", "hercules": "mda"}
# The video windows by the segment the dumps use.
WINDOWS = {"B800": 0xB800, "B000": 0xB000, "A000": 0xA000}


# ---------------------------------------------------------------- scenarios

class Scenario:
    """A program run: machine, command-line words, key words, and what the
    dumps must show. expected_modes: the BIOS mode at each key word's wait
    (None: not checked)."""

    def __init__(self, name, program, machine, words=(), keys="", exit_code=0, expected_modes=None,
                 final_mode=None, final_text=None, compare=False, display_untouched=False,
                 may_leave_keys=False):
        self.name = name
        self.program = program
        self.machine = machine
        self.words = list(words)
        self.keys = keys
        self.exit_code = exit_code
        self.expected_modes = expected_modes
        self.final_mode = final_mode
        self.final_text = final_text
        self.compare = compare
        # DOS_SESSION_TEXT: the program never set a mode that took, so text
        # memory still holds the DOS session's screen, which the host build
        # has no counterpart of; its video memory is not compared.
        self.display_untouched = display_untouched
        # The program may end before it has read every key: both builds must
        # then have read the same number of bytes, and the rest is unused.
        self.may_leave_keys = may_leave_keys


def tour(ui):
    """Help (two pages), each mode test with some register bits flipped, then
    Exit: the key words and the mode at each word's wait."""
    keys, modes = [], []

    def press(words, mode):
        for word in words.split():
            keys.append(word)
            modes.append(mode)

    press("Enter", ui)          # Help
    press("Space Space", ui)    # its two pages
    flips = {0: "5 3 c", 1: "4 b", 2: "0 e 5", 3: "5 h", 4: "2 f", 5: "2 d e", 6: "4 a", 7: "5 g 0"}
    for item in range(8):       # Mode 0 .. Mode 6, then 160x100 (built on mode 3)
        press("Down Enter", ui)
        press(flips[item] + " Esc", item if item < 7 else 0x03)
    press("Down Enter", ui)     # Exit
    return " ".join(keys), modes


UI_MODE = {"cga": 0x05, "ega": 0x05, "vgaonly": 0x13, "hercules": 0x07}

SCENARIOS = {}


def add(scenario):
    SCENARIOS[scenario.name] = scenario


# The UI screen each machine gets, with and without switches: the mode at the
# first key wait, then ESC ends the program with the start mode back.
for machine, words, ui_mode, untouched in [
    ("cga", [], 0x05, False),
    ("ega", [], 0x05, False),
    ("vgaonly", [], 0x13, False),
    ("hercules", [], 0x07, False),
    ("vgaonly", ["/cga"], 0x05, False),
    ("cga", ["/CGA0"], 0x05, False),
    ("ega", ["/Cga2"], 0x05, False),
    ("hercules", ["/MDA"], 0x07, False),
    # No MDA: the mode 7 set is refused, mode 3 and the DOS screen stay.
    ("cga", ["/mda"], 0x03, True),
]:
    suffix = "".join("_" + w.strip("/").lower() for w in words)
    add(Scenario(f"tavir_ui_{machine}{suffix}", "TAVIR.EXE", machine, words, "Esc",
                 expected_modes=[ui_mode], final_mode=START_MODE[machine], compare=True,
                 display_untouched=untouched))

for machine in ("cga", "ega", "vgaonly", "hercules"):
    keys, modes = tour(UI_MODE[machine])
    add(Scenario(f"tavir_tour_{machine}", "TAVIR.EXE", machine, keys=keys,
                 expected_modes=modes if machine != "hercules" else None,
                 final_mode=START_MODE[machine], compare=True))

for machine in ("cga", "hercules"):
    add(Scenario(f"tavir_bad_switch_{machine}", "TAVIR.EXE", machine, ["/cga", "/X"], exit_code=1,
                 expected_modes=[], final_mode=START_MODE[machine],
                 final_text="Unrecognised option: /X", compare=True, display_untouched=True))

# Seeded random key sequences over the menu, the test screens and the help
# pages, ending in enough ESCs to leave from anywhere: key orders no planned
# tour makes, compared with the host wherever they lead.
RANDOM_KEY_WORDS = ["Up", "Down", "Enter", "Esc", "Space", "Left", "F1", "Alt+B", "A", "8"] + \
    list("01234567abcdefgh")

# Seeds whose sequences keep the program going for 20 keys or more (an early
# ESC on the menu would end a run at once), two for each machine.
RANDOM_SEEDS = (2, 3, 7, 8, 10, 13, 16, 21)


def random_keys(seed):
    """The key script of one seeded random sequence."""
    chooser = random.Random(seed)
    words = [chooser.choice(RANDOM_KEY_WORDS) for _ in range(chooser.randint(30, 60))]
    return " ".join(words + ["Esc"] * 12)


for seed in RANDOM_SEEDS:
    machine = ["cga", "ega", "vgaonly", "hercules"][seed % 4]
    add(Scenario(f"tavir_random_{machine}_{seed}", "TAVIR.EXE", machine, keys=random_keys(seed),
                 final_mode=START_MODE[machine], compare=True, may_leave_keys=True))

# The harness itself: a program still waiting when the keys run out is ended
# with the helper's errorlevel, its screen dumped as it was.
add(Scenario("keys_run_out", "TAVIR.EXE", "cga", keys="Down", exit_code=dosbox_run.KEYS_RAN_OUT,
             expected_modes=[0x05], final_mode=0x05))

add(Scenario("monochart_hercules", "MONOCHRT.COM", "hercules", keys="Space Space",
             expected_modes=[0x07, 0x07], final_mode=0x07, compare=True))
add(Scenario("monochart_cga", "MONOCHRT.COM", "cga", exit_code=1, expected_modes=[],
             final_mode=0x03, final_text="Not in MDA mono mode. Aborting.", compare=True,
             display_untouched=True))

# What RTPROBE.EXE prints (see test/dos/probe/probe.cpp), line for line.
PROBE_WORDS = ["/cga", "hello", "x"]
PROBE_KEYS = [0x0D, 0x00, 0x0D, 0x41]
PROBE_LINES = [
    "RTPROBE",
    "F1 [0a|BE|beef|  42|%-]",
    "F2 [0|-12345|-0042|  7|65535]",
    "F3 [ab|    cd|Q|  R|%]",
    "F4 tr",
    "F5 7 12",
    "C1 1 0 1 0",
    "H1 1 1 1 1",
    "I1 1 0 1 1",
    "M1 34 12 56 03",
    "D1 30000 0 16383 0 30001 0",
    "K1 0a 00 0d 41",
    "A1 </cga>",
    "A2 <hello>",
    "A3 <x>",
]
PROBE_CASES = ["runtime_probe"]
FILE_CASES = ["exe_layout"]

# ---------------------------------------------------------------- DOSBox side


def key_step_indices(keys):
    """Index of the DOS dump taken at each key word's wait: one dump per byte
    read, and an extended key is two bytes."""
    indices, at = [], 0
    for word in dos_keys.key_list(keys):
        indices.append(at)
        at += len(dos_keys.word_bytes(word))
    return indices, at


def screen_text(dump):
    segment = 0xB000 if dump.mode == 7 else 0xB800
    columns = 40 if dump.mode in (0, 1) else 80
    return "\n".join(dump.text_rows(segment, columns))


def check_dos_run(scenario, result):
    indices, byte_count = key_step_indices(scenario.keys)
    check(result.exit_code == scenario.exit_code,
          f"exit code {result.exit_code}, expected {scenario.exit_code}")
    check(result.final is not None, "no dump at the program's end")
    if scenario.exit_code == dosbox_run.KEYS_RAN_OUT:
        # The helper ended the program at the read after the last key.
        check(result.final.kind == dosbox_run.KIND_KEYS_OUT, "the key file did not run out")
        byte_count += 1
    else:
        check(result.final.kind == dosbox_run.KIND_EXIT, "the program did not end by itself")
    if scenario.may_leave_keys:
        check(len(result.steps) <= byte_count,
              f"{len(result.steps)} key reads, more than the {byte_count} key bytes")
    else:
        check(len(result.steps) == byte_count,
              f"{len(result.steps)} key reads, expected {byte_count} (one a key byte)")
    if scenario.expected_modes is not None:
        for k, (index, mode) in enumerate(zip(indices, scenario.expected_modes)):
            got = result.steps[index].mode
            check(got == mode, f"key {k} ({dos_keys.key_list(scenario.keys)[k]}): mode {got:02X}h at its "
                               f"wait, expected {mode:02X}h")
    if scenario.final_mode is not None:
        check(result.final.mode == scenario.final_mode,
              f"mode {result.final.mode:02X}h at the end, expected {scenario.final_mode:02X}h")
    if scenario.final_text is not None:
        text = screen_text(result.final)
        check(scenario.final_text in text.split("\n"),
              f"{scenario.final_text!r} not on the screen at the end:\n{text}")


# ---------------------------------------------------------------- host side

def run_host(scenario, host_dir, folder, host_machine=HOST_MACHINE, shots=False):
    """The same keys on the host build, with a dump (and with shots a monitor
    picture) at every key word's wait; host_machine maps the emulator's
    machine names to the host's presets."""
    program = os.path.join(host_dir, "tavir" if scenario.program == "TAVIR.EXE" else "monochart")
    words = dos_keys.key_list(scenario.keys)
    script = []
    for k, word in enumerate(words):
        script.append(f"dump:{os.path.join(folder, f'host{k:03d}.json')}")
        if shots:
            script.append(f"shot:{os.path.join(folder, f'host{k:03d}.png')}")
        script.append(word)
    script_path = os.path.join(folder, "host_keys.txt")
    with open(script_path, "w") as f:
        f.write(" ".join(script) + "\n")
    final_path = os.path.join(folder, "host_final.json")
    # One pixel a dot and the keys typed at once, as the emulator gives them.
    command = [program, "--machine", host_machine[scenario.machine], "--picture", "dots",
               "--key-interval", "0", "--key-file", script_path, "--dump", final_path, "--",
               *scenario.words]
    run = subprocess.run(command, capture_output=True, text=True, timeout=60)
    steps, pictures = [], []
    for k in range(len(words)):
        path = os.path.join(folder, f"host{k:03d}.json")
        steps.append(json.load(open(path)) if os.path.exists(path) else None)
        shot = os.path.join(folder, f"host{k:03d}.png")
        pictures.append(shot if os.path.exists(shot) else None)
    final = json.load(open(final_path)) if os.path.exists(final_path) else None
    return run.returncode, run.stderr, steps, pictures, final


# ---------------------------------------------------------------- comparison
#
# Known DOSBox differences, each named where it is applied:
# (DOSBox's VGA BIOS leaves 0465h/0466h as they were when it sets mode 13h;
# the host does the same, so those bytes are compared there too.)
# - HERCULES_LEAVES_0466H: on hercules DOSBox's mode set never writes 0466h
#   (it stays 00h from boot, and then holds whatever the program flipped in
#   it); a real BIOS, and the host, store 30h with mode 7.
# - DOS_SESSION_TEXT: see Scenario.display_untouched.
# - VGA_UNDECODED_WINDOW_READS_00H: the video window that the VGA's current
#   memory map does not decode (B800h in mode 13h, A000h in modes 0-6) reads
#   00h in DOSBox; on a real VGA, as on the host, nothing answers and the bus
#   reads FFh.

def describe_bytes(name, dos, host):
    differing = [k for k in range(min(len(dos), len(host))) if dos[k] != host[k]]
    if len(dos) != len(host):
        return f"{name}: {len(dos)} bytes in DOSBox, {len(host)} on the host"
    first = differing[0]
    return (f"{name}: {len(differing)} bytes differ, first at offset {first:04X}h "
            f"(DOSBox {dos[first:first + 8].hex()}, host {host[first:first + 8].hex()})")


def vga_window_undecoded(machine, mode, name, dos_bytes, host_bytes):
    """VGA_UNDECODED_WINDOW_READS_00H, for exactly the window the mode leaves
    undecoded, and only when DOSBox has all 00h where the host has all FFh."""
    if machine != "vgaonly":
        return False
    undecoded = "B800" if mode == 0x13 else "A000"
    return (name == undecoded and dos_bytes == bytes(len(dos_bytes))
            and host_bytes == b"\xff" * len(host_bytes))


def compare_dump(machine, dos, host, untouched_display=False):
    """Differences between a DOSBox dump and a host JSON dump, as messages."""
    problems = []
    if dos.mode != host["mode"]:
        problems.append(f"mode: DOSBox {dos.mode:02X}h, host {host['mode']:02X}h")
    for key, offset in (("bda_65", 0x65), ("bda_66", 0x66)):
        if machine == "hercules" and offset == 0x66:
            continue  # HERCULES_LEAVES_0466H
        if dos.bda[offset] != host[key]:
            problems.append(f"{offset + 0x400:04X}h: DOSBox {dos.bda[offset]:02X}h, host {host[key]:02X}h")
    if not untouched_display:  # else DOS_SESSION_TEXT
        for name, hex_text in host["memory"].items():
            host_bytes = bytes.fromhex(hex_text)
            dos_bytes = dos.memory(WINDOWS[name])[:len(host_bytes)]
            if dos_bytes == host_bytes or vga_window_undecoded(machine, dos.mode, name, dos_bytes, host_bytes):
                continue
            problems.append(describe_bytes(name, dos_bytes, host_bytes))
    return problems


def compare_runs(scenario, result, host_steps, host_final):
    indices, _ = key_step_indices(scenario.keys)
    words = dos_keys.key_list(scenario.keys)
    problems = []
    if scenario.may_leave_keys:
        read = sum(1 for step in host_steps if step is not None)
        host_bytes = sum(len(dos_keys.word_bytes(word)) for word in words[:read])
        if any(step is not None for step in host_steps[read:]):
            problems.append("the host's dumps have a gap")
        if host_bytes != len(result.steps):
            problems.append(f"DOSBox read {len(result.steps)} key bytes, the host {host_bytes}")
        indices = indices[:read]
    for k, index in enumerate(indices):
        if host_steps[k] is None:
            problems.append(f"step {k} ({words[k]}): the host took no dump")
            continue
        dos = result.steps[index]
        for p in compare_dump(scenario.machine, dos, host_steps[k], scenario.display_untouched):
            problems.append(f"step {k} (before {words[k]}): {p}")
    if host_final is None:
        problems.append("end: the host took no dump")
    else:
        for p in compare_dump(scenario.machine, result.final, host_final, scenario.display_untouched):
            problems.append(f"end: {p}")
    return problems, len(indices) + 1


# ---------------------------------------------------------------- cases

def check_exe_layout(path):
    """TAVIR.EXE's MZ header, read from the file: sizes that match the file,
    no relocations, CS = SS with SP = FFFEh, and memory for a 64 KB segment."""
    data = open(path, "rb").read()
    (magic, last_page, pages, relocations, header_paragraphs, min_extra, max_extra, ss, sp,
     _, ip, cs, relocation_offset, _) = struct.unpack_from("<14H", data)
    check(magic == 0x5A4D, "no MZ signature")
    check((pages - 1) * 512 + (last_page or 512) == len(data),
          f"header says {pages} pages, {last_page} in the last; the file has {len(data)} bytes")
    check(relocations == 0, f"{relocations} relocation entries")
    check(relocation_offset == 0x1C, f"relocation table at {relocation_offset:X}h")
    check(cs == ss and sp == 0xFFFE, f"CS {cs:04X}h, SS:SP {ss:04X}h:{sp:04X}h")
    check(ip == 0, f"entry at IP {ip:04X}h, expected the start of the program segment")
    load_size = len(data) - header_paragraphs * 16
    program_in_file = load_size - cs * 16
    check(program_in_file > 0, "the program segment lies outside the file")
    check(program_in_file + min_extra * 16 >= 0x10000 and max_extra == min_extra,
          f"{program_in_file} bytes of program and {min_extra} extra paragraphs (max {max_extra}): "
          "not one 64 KB segment")
    check(cs * 16 >= 7 * 16000, f"only {cs * 16} bytes of far data before the program")



def run_probe(options, folder):
    result = dosbox_run.run(options.probe, "cga", PROBE_KEYS, options.helper, PROBE_WORDS, folder,
                            options.dosbox, options.timeout)
    check(len(result.steps) == len(PROBE_KEYS), f"{len(result.steps)} key reads, expected {len(PROBE_KEYS)}")
    check(result.exit_code == len(PROBE_WORDS), f"exit code {result.exit_code}, expected {len(PROBE_WORDS)}")
    rows = result.final.text_rows(0xB800)
    start = rows.index("RTPROBE") if "RTPROBE" in rows else -1
    check(start >= 0, "the probe wrote nothing:\n" + "\n".join(rows))
    got = rows[start:start + len(PROBE_LINES)]
    for want, have in zip(PROBE_LINES, got + [""] * len(PROBE_LINES)):
        check(want == have, f"probe line {want!r}, got {have!r}")


def run_case(options):
    folder = os.path.join(options.work, options.case)
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    if options.case in FILE_CASES:
        check_exe_layout(os.path.join(options.dos_dir, "TAVIR.EXE"))
        print(f"{options.case}: the MZ header fits the file")
        return 0
    if options.case in PROBE_CASES:
        run_probe(options, folder)
        print(f"{options.case}: {len(PROBE_LINES)} probe lines as expected")
        return 0
    scenario = SCENARIOS[options.case]
    program = os.path.join(options.dos_dir, scenario.program)
    if not os.path.exists(program):
        print(f"skipped: {program} has not been built")
        return SKIP
    dos_folder = os.path.join(folder, "dosbox")
    result = dosbox_run.run(program, scenario.machine, dos_keys.key_bytes(scenario.keys), options.helper,
                            scenario.words, dos_folder, options.dosbox, options.timeout)
    check_dos_run(scenario, result)
    summary = f"{options.case}: DOSBox run as expected ({len(result.steps)} key reads, exit {result.exit_code})"
    if scenario.compare:
        host_program = os.path.join(options.host_dir or "", "tavir" if scenario.program == "TAVIR.EXE" else "monochart")
        if not options.host_dir or not os.path.exists(host_program):
            print(summary + "; host comparison skipped: no host build")
            return 0
        host_folder = os.path.join(folder, "host")
        os.makedirs(host_folder)
        status, stderr, host_steps, _, host_final = run_host(scenario, options.host_dir, host_folder)
        check(status == scenario.exit_code, f"host exit status {status}, DOSBox {scenario.exit_code}: {stderr}")
        problems, compared = compare_runs(scenario, result, host_steps, host_final)
        if problems:
            raise Failure(f"{len(problems)} differences between DOSBox and the host "
                          f"({HOST_MACHINE[scenario.machine]}):\n  " + "\n  ".join(problems[:40]))
        summary += f"; {compared} dump{'s' if compared != 1 else ''} agree with the host ({HOST_MACHINE[scenario.machine]})"
    print(summary)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--case")
    parser.add_argument("--dos-dir", help="folder of TAVIR.EXE and MONOCHRT.COM")
    parser.add_argument("--host-dir", help="folder of the host tavir and monochart")
    parser.add_argument("--helper", help="KEYDUMP.COM")
    parser.add_argument("--probe", help="RTPROBE.EXE")
    parser.add_argument("--work", default="dos-test-runs", help="folder for the runs' files")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--timeout", type=float, default=60)
    options = parser.parse_args()
    if options.list:
        print("\n".join(FILE_CASES + PROBE_CASES + list(SCENARIOS)))
        return 0
    if options.case in FILE_CASES:
        if not os.path.exists(os.path.join(options.dos_dir, "TAVIR.EXE")):
            print("skipped: TAVIR.EXE has not been built")
            return SKIP
    elif shutil.which(options.dosbox) is None:
        print(f"skipped: {options.dosbox} not found")
        return SKIP
    elif not options.helper or not os.path.exists(options.helper):
        print("skipped: the KEYDUMP.COM helper has not been built (nasm missing?)")
        return SKIP
    try:
        return run_case(options)
    except Failure as failure:
        print(f"{options.case}: FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
