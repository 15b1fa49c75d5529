#!/usr/bin/env python3
"""The DOS build in DOSBox-X, compared with the host build: the planned tours
and the seeded random key sequences of the DOSBox tests (test/dos) on the
DOSBox-X machines cga, mda, hercules, ega, vgaonly and mcga, every key wait's
dump byte for byte and its picture against the host's monitor picture; and
the tours again on cputype 8086 (and one on 286).

    dosx_tests.py --list
    dosx_tests.py --case NAME --dos-dir DIR --host-dir DIR --helper KEYDUMP.COM \\
                  --gate KEYGATE.COM --modules DIR [--work DIR]

Exit status 0 pass, 1 fail, 77 skipped (a tool or an executable is missing).
"""

import copy
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import dos_keys  # noqa: E402
import dos_tests  # noqa: E402
import dosx_run  # noqa: E402
import pictures  # noqa: E402

SKIP = dos_tests.SKIP
Failure = dos_tests.Failure
check = dos_tests.check

MACHINES = ("cga", "mda", "hercules", "ega", "vgaonly", "mcga")
# The host presets that model the DOSBox-X machines. The host has no MCGA;
# the program takes DOSBox-X's MCGA for a CGA (its BIOS answers none of the
# EGA/VGA calls), so the host's CGA is the nearest, see MCGA_* below.
HOST_MACHINE = {"cga": "cga", "mda": "mda", "hercules": "mda", "ega": "ega", "vgaonly": "vga", "mcga": "cga"}
START_MODE = {"cga": 0x03, "mda": 0x07, "hercules": 0x07, "ega": 0x03, "vgaonly": 0x03, "mcga": 0x03}
UI_MODE = {"cga": 0x05, "mda": 0x07, "hercules": 0x07, "ega": 0x05, "vgaonly": 0x13, "mcga": 0x05}
MONOCHROME = ("mda", "hercules")

# ---------------------------------------------------------------- scenarios

SCENARIOS = {}


def add(scenario, cputype="386"):
    scenario.cputype = cputype
    # An 8086 runs as the PCs of its time were sold: with 256 KB.
    scenario.memory_kb = 256 if cputype == "8086" else None
    SCENARIOS[scenario.name] = scenario


for machine in MACHINES:
    keys, modes = dos_tests.tour(UI_MODE[machine])
    add(dos_tests.Scenario(f"tavir_tour_{machine}", "TAVIR.EXE", machine, keys=keys,
                           expected_modes=modes if machine not in MONOCHROME else None,
                           final_mode=START_MODE[machine], compare=True))

# The DOSBox tests' seeds (sequences that keep the program going for 20 keys
# or more), dealt out over the machines in turn.
for k, seed in enumerate(dos_tests.RANDOM_SEEDS):
    machine = MACHINES[k % len(MACHINES)]
    add(dos_tests.Scenario(f"tavir_random_{machine}_{seed}", "TAVIR.EXE", machine,
                           keys=dos_tests.random_keys(seed), final_mode=START_MODE[machine],
                           compare=True, may_leave_keys=True))

for machine in MONOCHROME:
    add(dos_tests.Scenario(f"monochart_{machine}", "MONOCHRT.COM", machine, keys="Space Space",
                           expected_modes=[0x07, 0x07], final_mode=0x07, compare=True))
add(dos_tests.Scenario("monochart_cga", "MONOCHRT.COM", "cga", exit_code=1, expected_modes=[],
                       final_mode=0x03, final_text="Not in MDA mono mode. Aborting.", compare=True,
                       display_untouched=True))

# The same tours on the PC's own processor with 256 KB of memory: DOSBox-X's
# 8086 core decodes as the chip does (C1h is a RET there), so a stray 80186 or
# later instruction shows up as a wrong dump. One 286 tour besides.
for machine in ("cga", "mda", "hercules"):
    keys, modes = dos_tests.tour(UI_MODE[machine])
    add(dos_tests.Scenario(f"tavir_tour_{machine}_8086", "TAVIR.EXE", machine, keys=keys,
                           expected_modes=modes if machine not in MONOCHROME else None,
                           final_mode=START_MODE[machine], compare=True), "8086")
for machine in MONOCHROME:
    add(dos_tests.Scenario(f"monochart_{machine}_8086", "MONOCHRT.COM", machine, keys="Space Space",
                           expected_modes=[0x07, 0x07], final_mode=0x07, compare=True), "8086")
keys, modes = dos_tests.tour(UI_MODE["cga"])
add(dos_tests.Scenario("tavir_tour_cga_286", "TAVIR.EXE", "cga", keys=keys, expected_modes=modes,
                       final_mode=START_MODE["cga"], compare=True), "286")

# DOSBox-X quietly takes svga_s3 for a machine name it does not know: one
# case asks it, for every machine the cases use, which machine it took.
NAMES_CASE = "machine_names"

# ---------------------------------------------------------------- dumps
#
# The dumps are compared by the DOSBox tests' own comparison
# (dos_tests.compare_runs) with its named exceptions. Of those DOSBox-X meets
# HERCULES_LEAVES_0466H, on mda as on hercules (its mode 7 set never writes
# 0466h; a real BIOS, and the host, store 30h), so the mda is compared under
# the hercules rules; its VGA reads FFh from the window the mode leaves
# undecoded, as the host's does. DOSBox-X's own differences are applied to
# the host's dump first, each named where it is applied:
# - VGA_MODE_SET_BLINK_BIT: DOSBox-X's VGA BIOS sets bit 5 (blink) of 0465h
#   when it sets mode 13h (over what a test left there) and mode 6 (3Eh for
#   the table's 1Eh). The facts we build on say a VGA BIOS stores the CGA
#   table's values for modes 0-6 and leaves both bytes alone for mode 13h,
#   as the host does. Accepted only as exactly that bit, and with it the one
#   place the program shows the byte: the top text row of its mode 6 screen
#   ("Control reg=3e"), in the dump and in the picture.
# The MCGA is compared with the host's CGA under the cga rules.
RULES_OF = {"mda": "hercules", "mcga": "cga"}


def vga_blink_bit(machine, dos, host):
    """VGA_MODE_SET_BLINK_BIT: 0465h differs in bit 5 alone, set in DOSBox-X."""
    return machine == "vgaonly" and dos.mode in (0x06, 0x13) and dos.bda[0x65] == host["bda_65"] | 0x20 \
        and not host["bda_65"] & 0x20


# The top text row of a CGA graphics screen: 8 scan lines, 4 in each bank.
TOP_ROW_BYTES = [(0x0000, 320), (0x2000, 320)]


def with_dosx_differences(machine, dos, host):
    """The host's dump with DOSBox-X's named differences carried over from the
    DOSBox-X dump taken at the same wait."""
    if host is None or not vga_blink_bit(machine, dos, host):
        return host
    host = dict(host, bda_65=dos.bda[0x65])
    if dos.mode == 0x06:
        memory = bytearray.fromhex(host["memory"]["B800"])
        for start, length in TOP_ROW_BYTES:
            memory[start:start + length] = dos.memory(0xB800)[start:start + length]
        host["memory"] = dict(host["memory"], B800=memory.hex())
    return host


def compare_dumps(scenario, result, host_steps, host_final):
    """Messages and the number of dumps compared, as dos_tests.compare_runs
    gives them, and the (key word, DOSBox-X step) pairs of the waits both
    builds reached."""
    indices, _ = dos_tests.key_step_indices(scenario.keys)
    reached = [(k, index) for k, index in enumerate(indices)
               if k < len(host_steps) and host_steps[k] is not None and index < len(result.steps)]
    adjusted = [with_dosx_differences(scenario.machine, result.steps[indices[k]], host)
                if host is not None and indices[k] < len(result.steps) else host
                for k, host in enumerate(host_steps)]
    final = with_dosx_differences(scenario.machine, result.final, host_final) if result.final else host_final
    as_seen = copy.copy(scenario)
    as_seen.machine = RULES_OF.get(scenario.machine, scenario.machine)
    problems, compared = dos_tests.compare_runs(as_seen, result, adjusted, final)
    return problems, compared, reached


# ---------------------------------------------------------------- pictures
#
# Known picture differences, each named where it is applied:
# - BLINK_PHASE and CURSOR_PHASE: see pictures.py; blinking cells and the
#   cursor's cell are left out.
# - SLOW_CLOCK_WIDE_ROWS: a text screen whose rows are wider than the tube
#   (the test cleared mode control bit 0 under an 80-column CRTC table: 80
#   characters of 16 dots, a scan line of 114 x 16 dots, half the horizontal
#   rate a CGA monitor locks to). No monitor shows a steady picture of it;
#   DOSBox-X squeezes all 80 columns into its frame, the host shows the first
#   40 and cuts the rest at the tube's edge. Not compared; the dumps are.
# - GRAPHICS_UNDER_TEXT_CRTC: the graphics bit set by a test on a text
#   screen, so the CRTC still gives each row 8 scan lines. Only the row
#   address's bit 0 picks the memory bank on a CGA (its scan line 0 from
#   0000h, 1 from 2000h), so each row shows its two scan lines four times,
#   as the host draws it; DOSBox-X takes the next bit too and draws four
#   different lines twice. DOSBox-X's fault; not compared, the dumps are.
# - VIDEO_OFF_IN_BORDER_COLOUR: with the video-enable bit clear, DOSBox-X
#   fills the active area with the border colour. Our facts: the active area
#   shows as if memory were zero (text and 640x200 black, 320x200 the
#   background colour, which is the border colour anyway), as the host
#   draws it. Not compared where the two can differ: text and 640x200 with
#   a border colour other than black.
# - CRTC_TIMING_REPROGRAMMED: DOSBox-X's frame follows the CRT controller, so
#   a frame of another size than the machine's own for the mode means the
#   program has written CGA timing values (the 160x100 screen's R4-R9) into
#   an EGA or MCGA controller, whose registers 4 to 7 mean other things
#   there (on the EGA: a vertical total of 101 lines, 94 shown, though
#   EGA_VGA_160X100 below names that screen first). What the monitor would
#   show is not among our hardware facts. Not compared; the dumps are.
# - EGA_VGA_160X100: the same screen on an EGA (recognised by its text
#   memory: 100 rows of 80 cells, most of them glyph DEh). Both drive an
#   enhanced colour display in its 350-line mode and follow the EGA's
#   registers: display end 15Dh, whose bit 8 the CGA's R7 = 70h clears, so
#   94 lines shown of a 101-line frame, 81 cells wide. How that monitor
#   fits a 101-line frame to its tube is not among our hardware facts. Not
#   compared; the dumps are. On a VGA the BIOS modes protect CRTC registers
#   0-7 (register 11h bit 7), so only R9 = 1 takes: 200 rows of two scan
#   lines in the 400-line frame, the 100 picture rows in its top half, which
#   both draw alike in 9-dot cells: compared dot for dot over the 720x400
#   area (vga_160x100_layout).
# - VGA_MODE_SET_BLINK_BIT: the mode 6 screen's top text row (see above).
# - MDA_DARK_FOREGROUND: attributes with foreground 0 on a background of 1-6
#   (10h, 18h ... 68h). DOSBox-X draws their glyphs at the foreground's
#   level (normal, bright with bit 3), the host leaves the cells dark. Our
#   facts name only 00h, 08h, 80h and 88h as invisible and 70h as reverse,
#   which leaves these undecided. Cells left out.
# - MDA_REVERSE_BRIGHT: 78h and F8h (reverse with the intensity bit).
#   DOSBox-X draws the glyph in a dim level on the normal ground, the host in
#   black as 70h. Undecided by our facts too. Cells left out.


def cga_layout(host):
    cga = host["cga"]
    control, crtc = cga["mode_control"], cga["crtc"]
    if control & 0x02 and crtc[9] > 1:
        return pictures.Layout("none")  # GRAPHICS_UNDER_TEXT_CRTC
    if not control & 0x08 and (not control & 0x02 or control & 0x10) and cga["colour_select"] & 0x0F:
        return pictures.Layout("none")  # VIDEO_OFF_IN_BORDER_COLOUR
    if control & 0x02 or not control & 0x08:
        return pictures.Layout("dots")
    columns, rows, lines = crtc[1], crtc[6], crtc[9] + 1
    cell_dots = 8 if control & 0x01 else 16
    if columns * cell_dots > 640:
        return pictures.Layout("none")  # SLOW_CLOCK_WIDE_ROWS
    start = (crtc[12] << 8 | crtc[13]) * 2
    memory = bytes.fromhex(host["memory"]["B800"])
    skipped = skipped_cells(memory, start, columns, rows, control & 0x20, (crtc[14] << 8 | crtc[15]) * 2 - start)
    # 160x100 shows two glyph lines a row, the same in every font: dot for dot.
    kind = "dots" if lines <= 2 or rows * lines > 200 else "cells"
    return pictures.Layout(kind, columns, rows, cell_dots, lines, skipped)


def skipped_cells(memory, start, columns, rows, blinking, cursor_offset):
    skipped = set()
    if blinking:  # BLINK_PHASE
        for k in range(columns * rows):
            at = (start + 2 * k + 1) % len(memory)
            if memory[at] & 0x80:
                skipped.add((k % columns, k // columns))
    if 0 <= cursor_offset < 2 * columns * rows:  # CURSOR_PHASE
        skipped.add((cursor_offset // 2 % columns, cursor_offset // 2 // columns))
    return skipped


# The frame DOSBox-X draws for a mode the BIOS set, text and graphics.
STANDARD_FRAME = {
    "cga": ((640, 400), (640, 400)), "mcga": ((640, 400), (640, 400)),
    "ega": ((640, 350), (640, 400)), "vgaonly": ((720, 400), (640, 400)),
    "mda": ((720, 350), None), "hercules": ((720, 350), None),
}


def is_160x100_screen(dos):
    """Mode 3 text memory holding 100 rows of 80 cells, most of them the
    half-block glyph DEh that makes the 160x100 picture."""
    characters = dos.memory(0xB800)[0:16000:2]
    return dos.mode == 0x03 and characters.count(0xDE) > len(characters) // 2


def vga_160x100_layout(dos):
    """200 rows of 80 cells of 9 dots, each row two of the VGA's 400 lines.
    The attribute controller blinks bit 7 (the screen's writes
    to 3D8h reach no register there): blinking cells are left out as far as
    the 16 KB dump shows them, and the cursor's cell."""
    memory = dos.memory(0xB800)
    known_rows = len(memory) // 160
    cursor = dos.bda[0x50] + 80 * dos.bda[0x51]
    skipped = skipped_cells(memory, 0, 80, known_rows, True, 2 * cursor)
    if cursor >= 80 * known_rows:
        skipped.add((cursor % 80, cursor // 80))
    return pictures.Layout("dots", 80, 200, 9, 2, skipped, host_area=pictures.HOST_VGA_TEXT)


def layout_for(machine, dos, host, frame_size):
    text = dos.mode in (0, 1, 2, 3, 7)
    if machine == "ega" and is_160x100_screen(dos):
        return pictures.Layout("none")  # EGA_VGA_160X100
    if machine == "vgaonly" and is_160x100_screen(dos):
        return vga_160x100_layout(dos)
    if machine != "cga" and frame_size != STANDARD_FRAME[machine][0 if text else 1]:
        return pictures.Layout("none")  # CRTC_TIMING_REPROGRAMMED
    if vga_blink_bit(machine, dos, host) and dos.mode == 0x06:
        return pictures.Layout("dots", skipped_lines=range(8))  # VGA_MODE_SET_BLINK_BIT
    if machine in MONOCHROME:
        mda = host["mda"]
        crtc = mda["crtc"]
        start = (crtc[12] << 8 | crtc[13]) * 2
        memory = bytes.fromhex(host["memory"]["B000"])
        layout = pictures.Layout("mda", 80, 25, 9, 14,
                                 skipped_cells(memory, start, 80, 25, mda["mode_control"] & 0x20,
                                               (crtc[14] << 8 | crtc[15]) * 2 - start))
        layout.codes = bytes(memory[(start + 2 * k) % len(memory)] for k in range(80 * 25))
        for k in range(80 * 25):
            attribute = memory[(start + 2 * k + 1) % len(memory)]
            dark_foreground = attribute & 0x07 == 0 and attribute & 0x70 not in (0x00, 0x70)
            reverse_bright = attribute & 0x7F == 0x78
            if dark_foreground or reverse_bright:  # MDA_DARK_FOREGROUND, MDA_REVERSE_BRIGHT
                layout.skipped.add((k % 80, k // 80))
        return layout
    if machine in ("cga", "mcga"):  # the MCGA is run against the host's CGA
        return cga_layout(host)
    # EGA, VGA, MCGA: the BIOS mode says it all; the attribute controller
    # blinks bit 7 from the mode set on.
    if dos.mode not in (0, 1, 2, 3):
        return pictures.Layout("dots")
    # The host draws the EGA's text in 350 lines of 8x14 cells, the VGA's in
    # 400 lines of 9x16; 40 columns twice as wide.
    columns = 40 if dos.mode < 2 else 80
    memory = bytes.fromhex(host["memory"]["B800"])
    cursor = dos.bda[0x50] + columns * dos.bda[0x51]
    vga = machine == "vgaonly"
    cell_dots = (9 if vga else 8) * (2 if columns == 40 else 1)
    return pictures.Layout("cells", columns, 25, cell_dots, 16 if vga else 14,
                           skipped_cells(memory, 0, columns, 25, True, 2 * cursor),
                           host_area=pictures.HOST_VGA_TEXT if vga else pictures.HOST_EGA_TEXT)


def compare_pictures(scenario, result, steps, host_steps, host_shots, node):
    pairs = [(k, index) for k, index in steps if host_shots[k] and os.path.exists(result.step_shot(index, "PPM"))]
    pictures.convert(node, [host_shots[k] for k, _ in pairs], HERE)
    words = dos_keys.key_list(scenario.keys)
    problems, compared = [], 0
    for k, index in pairs:
        frame = pictures.Frame(result.step_shot(index, "PPM"))
        layout = layout_for(scenario.machine, result.steps[index], host_steps[k], (frame.width, frame.height))
        if layout.kind == "none":
            continue
        compared += 1
        found = pictures.compare(host_shots[k][:-4] + ".ppm", result.step_shot(index, "PPM"), layout)
        problems += [f"step {k} (before {words[k]}) picture ({layout.kind}): {p}" for p in found[:5]]
        if len(found) > 5:
            problems.append(f"step {k}: {len(found) - 5} more picture differences")
    return problems, compared


# ---------------------------------------------------------------- cases


def check_machine_names(options, folder):
    crashes = 0
    for machine in MACHINES:
        result = dosx_run.run(os.path.join(options.dos_dir, "TAVIR.EXE"), machine, dos_keys.key_bytes("Esc"),
                              options.helper, options.gate, (), os.path.join(folder, machine), "386",
                              options.modules, options.node, options.timeout, check_config=True)
        crashes += result.crashes
    print(f"{NAMES_CASE}: DOSBox-X took each of {', '.join(MACHINES)} as named"
          + (f" ({crashes} emulator crashes retried)" if crashes else ""))
    return 0


def run_case(options):
    folder = os.path.join(options.work, options.case)
    shutil.rmtree(folder, ignore_errors=True)
    if options.case == NAMES_CASE:
        return check_machine_names(options, folder)
    scenario = SCENARIOS[options.case]
    os.makedirs(folder)
    program = os.path.join(options.dos_dir, scenario.program)
    if not os.path.exists(program):
        print(f"skipped: {program} has not been built")
        return SKIP
    result = dosx_run.run(program, scenario.machine, dos_keys.key_bytes(scenario.keys), options.helper,
                          options.gate, scenario.words, os.path.join(folder, "dosx"), scenario.cputype,
                          options.modules, options.node, options.timeout,
                          # An unknown CPU type would quietly be auto: CPUTYPE.COM checks it.
                          check_cpu=scenario.cputype != "386",
                          memory_kb=scenario.memory_kb)
    dos_tests.check_dos_run(scenario, result)
    if scenario.memory_kb:
        # The BIOS's memory size word (0040:0013h) says what the machine has.
        dumps = result.steps + ([result.final] if result.final else [])
        check(dumps, "no dump to read the memory size from")
        have = int.from_bytes(dumps[0].bda[0x13:0x15], "little")
        check(have == scenario.memory_kb, f"the machine has {have} KB, not {scenario.memory_kb} KB")
    summary = (f"{options.case}: DOSBox-X {scenario.machine} ({scenario.cputype}) run as expected "
               f"({len(result.steps)} key reads, exit {result.exit_code})")
    if scenario.compare:
        host_folder = os.path.join(folder, "host")
        os.makedirs(host_folder)
        status, stderr, host_steps, host_shots, host_final = dos_tests.run_host(
            scenario, options.host_dir, host_folder, HOST_MACHINE, shots=True)
        check(status == scenario.exit_code, f"host exit status {status}, DOSBox-X {scenario.exit_code}: {stderr}")
        problems, compared, steps = compare_dumps(scenario, result, host_steps, host_final)
        picture_problems, picture_count = ([], 0)
        if not scenario.display_untouched:
            picture_problems, picture_count = compare_pictures(scenario, result, steps, host_steps, host_shots,
                                                               options.node)
        problems += picture_problems
        if problems:
            raise Failure(f"{len(problems)} differences between DOSBox-X and the host "
                          f"({HOST_MACHINE[scenario.machine]}):\n  " + "\n  ".join(problems[:60]))
        summary += (f"; {compared} dumps and {picture_count} pictures agree with the host "
                    f"({HOST_MACHINE[scenario.machine]})")
    if result.crashes:
        summary += f" ({result.crashes} emulator crashes retried)"
    print(summary)
    return 0


def main():
    options = dosx_run.case_arguments(__doc__).parse_args()
    needed = {"the KEYDUMP.COM helper": options.helper,
              "the KEYGATE.COM helper": options.gate,
              "the host tavir": os.path.join(options.host_dir or "", "tavir")}
    return dosx_run.run_case_script(options, [NAMES_CASE, *SCENARIOS], needed, run_case, SKIP,
                                    (Failure, RuntimeError))

if __name__ == "__main__":
    sys.exit(main())
