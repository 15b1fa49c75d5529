#!/usr/bin/env python3
"""The DOS disks as a user gets them.

--case contents: tavir-dos.zip holds exactly TAVIR.EXE, MONOCHRT.COM and
  README.TXT, the executables as the DOS build made them and the README with
  DOS line ends and 8.3 names; tavir.img is a 360 KB FAT12 floppy whose root
  directory holds the same three files with the same bytes (read here from
  the boot sector, FAT and directory, not through mtools).
--case dosbox: DOSBox mounts the image as drive A: and runs A:\\TAVIR.EXE
  through a short tour with its keys fed by the KEYDUMP helper; the program
  shows the modes asked for and ends with ERRORLEVEL 0.
--case dosx8086: the same tour from the image in DOSBox-X on an 8086
  (cputype=8086) with 256 KB, the PC most CGA cards were fitted to.
--case sizes: the sizes docs/dos.md and the README give for the DOS
  programs (bytes, code and data, pictures, free memory needed) are those of
  the built files, and each program is within the budget docs/dos.md sets.
Exit status 0 pass, 1 fail, 77 skipped.
"""

import argparse
import os
import re
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dos"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosx"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import dos_keys  # noqa: E402
import dosbox_run  # noqa: E402
import dosx_run  # noqa: E402
from verdicts import SKIP, Failure, check  # noqa: E402

NAMES = ["TAVIR.EXE", "MONOCHRT.COM", "README.TXT"]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def fat12_files(image):
    """{8.3 name: bytes} of the root directory of a FAT12 image."""
    check(len(image) == 360 * 1024, f"the image is {len(image)} bytes, not 360 KB")
    (bytes_per_sector, sectors_per_cluster, reserved, fats, root_entries, total_sectors, media,
     sectors_per_fat) = struct.unpack_from("<HBHBHHBH", image, 11)
    check((bytes_per_sector, total_sectors, media) == (512, 720, 0xFD),
          f"boot sector: {bytes_per_sector} bytes a sector, {total_sectors} sectors, "
          f"media {media:02X}h; a 360 KB disk has 512, 720, FDh")
    check(image[510:512] == b"\x55\xAA", "no boot signature")
    check(image[54:62] == b"FAT12   ", f"file system type {image[54:62]!r}")
    fat = image[reserved * 512:(reserved + sectors_per_fat) * 512]
    root = (reserved + fats * sectors_per_fat) * 512
    data = root + root_entries * 32
    cluster_bytes = sectors_per_cluster * 512

    def next_cluster(n):
        pair = struct.unpack_from("<H", fat, n * 3 // 2)[0]
        return pair >> 4 if n & 1 else pair & 0xFFF

    files = {}
    for k in range(root_entries):
        entry = image[root + 32 * k:root + 32 * (k + 1)]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5 or entry[11] & 0x18:  # deleted, volume label or folder
            continue
        name = entry[:8].decode("ascii").rstrip() + "." + entry[8:11].decode("ascii").rstrip()
        cluster, size = struct.unpack_from("<HI", entry, 26)
        content = b""
        while 2 <= cluster < 0xFF8 and len(content) < size:
            at = data + (cluster - 2) * cluster_bytes
            content += image[at:at + cluster_bytes]
            cluster = next_cluster(cluster)
        check(len(content) >= size, f"{name}: its cluster chain ends early")
        files[name] = content[:size]
    return files


def check_readme(text, source):
    check(b"\n" not in text.replace(b"\r\n", b""), "README.TXT has line ends other than CR LF")
    check(all(b < 0x80 for b in text), "README.TXT is not plain ASCII")
    lines = text.decode("ascii").split("\r\n")
    check(max(len(line) for line in lines) <= 79, "README.TXT has lines too long for 80 columns")
    with open(source) as f:
        lines_in_source = f.read().count("\n")
    check(len(lines) - 1 == lines_in_source, "README.TXT is not the whole of its source")
    for needed in ["/CGA0", "/CGA1", "/CGA2", "/MDA", "8088", "ERRORLEVEL", "ESC", "3D8h", "3D9h",
                   "TAVIR.EXE", "MONOCHRT.COM"]:
        check(any(needed in line for line in lines),
              f"README.TXT does not mention {needed}")


def case_contents(options):
    for path in (options.zip, options.image):
        if not os.path.exists(path):
            print(f"skipped: {path} has not been built")
            return SKIP
    with zipfile.ZipFile(options.zip) as archive:
        listed = archive.namelist()
        check(sorted(listed) == sorted(NAMES), f"the zip holds {listed}, not {NAMES}")
        zipped = {name: archive.read(name) for name in listed}
    for name in ("TAVIR.EXE", "MONOCHRT.COM"):
        check(zipped[name] == read_bytes(os.path.join(options.dos_dir, name)),
              f"{name} in the zip is not the DOS build's")
    check(zipped["TAVIR.EXE"][:2] == b"MZ", "TAVIR.EXE in the zip is not an MZ executable")
    check_readme(zipped["README.TXT"], options.readme_source)
    on_disk = fat12_files(read_bytes(options.image))
    check(sorted(on_disk) == sorted(NAMES), f"the floppy holds {sorted(on_disk)}, not {NAMES}")
    for name in NAMES:
        check(on_disk[name] == zipped[name], f"{name} on the floppy differs from the zip's")
    print("zip and floppy image: the same three files")
    return 0


PSP_BYTES = 256
SEGMENT_BYTES = 65536


def built_sizes(dos_dir):
    """The figures the documents give, from the built files: TAVIR.EXE's MZ
    header puts the pictures first and the program's one segment (code and
    data, then heap and stack up to 64 KB) at paragraph CS."""
    exe = read_bytes(os.path.join(dos_dir, "TAVIR.EXE"))
    com = read_bytes(os.path.join(dos_dir, "MONOCHRT.COM"))
    check(exe[:2] == b"MZ", "TAVIR.EXE is not an MZ executable")
    header = struct.unpack_from("<H", exe, 8)[0] * 16
    pictures = struct.unpack_from("<H", exe, 22)[0] * 16
    memory = PSP_BYTES + pictures + SEGMENT_BYTES
    return {"exe": len(exe), "code": len(exe) - header - pictures, "pictures": pictures,
            "com": len(com), "memory_kb": memory / 1024}


def number(text):
    return int(text.replace(",", ""))


def find(pattern, text, where):
    match = re.search(pattern, text)
    check(match is not None, f"{where}: no figure matching {pattern!r}")
    return match


def case_sizes(options):
    for name in ("TAVIR.EXE", "MONOCHRT.COM"):
        if not os.path.exists(os.path.join(options.dos_dir, name)):
            print(f"skipped: {name} has not been built")
            return SKIP
    built = built_sizes(options.dos_dir)
    with open(os.path.join(options.source, "docs", "dos.md")) as f:
        guide = f.read()
    with open(os.path.join(options.source, "README.md")) as f:
        readme = f.read()
    wrong = []

    def expect(where, what, said, actual):
        if said != actual:
            wrong.append(f"{where} says {what} is {said}, the build's is {actual}")

    row = find(r"TAVIR\.EXE` \|[^|]*\| ([\d,]+) bytes: ([\d,]+) of code and data, ([\d,]+) of "
               r"pictures \(budget ([\d,]+)\)", guide, "docs/dos.md")
    expect("docs/dos.md", "TAVIR.EXE's size", number(row[1]), built["exe"])
    expect("docs/dos.md", "TAVIR.EXE's code and data", number(row[2]), built["code"])
    expect("docs/dos.md", "TAVIR.EXE's pictures", number(row[3]), built["pictures"])
    if built["exe"] > number(row[4]):
        wrong.append(f"TAVIR.EXE is {built['exe']} bytes, over its budget of {row[4]}")
    row = find(r"MONOCHRT\.COM` \|[^|]*\| ([\d,]+) bytes \(budget ([\d,]+)\)", guide,
               "docs/dos.md")
    expect("docs/dos.md", "MONOCHRT.COM's size", number(row[1]), built["com"])
    if built["com"] > number(row[2]):
        wrong.append(f"MONOCHRT.COM is {built['com']} bytes, over its budget of {row[2]}")
    memory = find(r"TAVIR needs\s+([\d.]+) KB of free memory", guide, "docs/dos.md")
    expect("docs/dos.md", "TAVIR's free memory", memory[1], f"{built['memory_kb']:.1f}")

    exe = find(r"MZ executable of\s+([\d,]+) bytes: ([\d.]+) KB of code and data", readme,
               "README.md")
    expect("README.md", "TAVIR.EXE's size", number(exe[1]), built["exe"])
    expect("README.md", "TAVIR.EXE's code and data", exe[2], f"{built['code'] / 1024:.1f}")
    com = find(r"MONOCHRT\.COM`\s+\(([\d,]+) bytes\)", readme, "README.md")
    expect("README.md", "MONOCHRT.COM's size", number(com[1]), built["com"])
    memory = find(r"TAVIR needs (\d+) KB of free\s+memory", readme, "README.md")
    expect("README.md", "TAVIR's free memory", number(memory[1]),
           int(-(-built["memory_kb"] // 1)))
    if wrong:
        raise Failure("; ".join(wrong) + " (write the build's figures into the document)")
    print(f"docs/dos.md and README.md give the built sizes: TAVIR.EXE {built['exe']}, "
          f"MONOCHRT.COM {built['com']} bytes")
    return 0


# Menu entries: Help, Mode 0..6, 160x100, Exit. The tour opens Mode 4, flips
# the palette bit, goes back, reads both help pages and leaves with Exit.
TOUR = "Down*5 Enter f Esc Up*5 Enter Space Space Up Enter"


def case_dosbox(options):
    for path in (options.image, options.helper):
        if not os.path.exists(path):
            print(f"skipped: {path} has not been built")
            return SKIP
    if not shutil.which(options.dosbox):
        print(f"skipped: {options.dosbox} not found")
        return SKIP
    folder = os.path.abspath(options.work)
    dosbox_run.prepare_folder(folder, {"KEYDUMP.COM": options.helper}, dos_keys.key_bytes(TOUR),
                              dosbox_run.errorlevel_batch("A:\\TAVIR.EXE"))
    image = os.path.abspath(options.image)
    result = dosbox_run.boot("cga", folder, options.dosbox, timeout=90,
                             mounts=[f'imgmount a "{image}" -t floppy'])
    return check_tour(result, "DOSBox")


def case_dosx8086(options):
    for path in (options.image, options.helper, options.gate or ""):
        if not os.path.exists(path):
            print(f"skipped: {path} has not been built")
            return SKIP
    missing = dosx_run.missing_runtime(options.node, options.modules)
    if missing:
        print(f"skipped: {missing}")
        return SKIP
    # The image goes on C: beside the helpers; the batch mounts it as A:.
    result = dosx_run.run(options.image, "cga", dos_keys.key_bytes(TOUR), options.helper, options.gate,
                          folder=os.path.abspath(options.work), cputype="8086", modules=options.modules,
                          node=options.node, timeout=90, memory_kb=256,
                          check_cpu=True,
                          dos_command="IMGMOUNT A TAVIR.IMG -t floppy\r\nA:\\TAVIR.EXE")
    return check_tour(result, "DOSBox-X (8086)")


def check_tour(result, emulator):
    modes = [step.mode for step in result.steps]
    check(result.exit_code == 0, f"ERRORLEVEL {result.exit_code} after the tour, modes {modes}")
    # One console read per byte of the tour (two for an extended key): the
    # UI on the CGA is mode 5, Mode 4's test screen mode 4, and the start
    # mode (3) is set again at the end.
    key_bytes = len(dos_keys.key_bytes(TOUR))
    check(len(result.steps) == key_bytes, f"{len(result.steps)} key reads for {key_bytes} bytes")
    check(modes[0] == 5 and 4 in modes, f"BIOS modes at the key reads: {modes}")
    check(result.final is not None and result.final.mode == 3,
          "the start mode is not set again at the end")
    print(f"{emulator}: A:\\TAVIR.EXE from the floppy image: {len(result.steps)} key reads, "
          f"modes {modes}, ERRORLEVEL 0")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--case", required=True, choices=["contents", "dosbox", "dosx8086", "sizes"])
    parser.add_argument("--zip", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--dos-dir", required=True)
    parser.add_argument("--readme-source", required=True)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--gate", help="KEYGATE.COM, for DOSBox-X")
    parser.add_argument("--modules", help="the folder holding node_modules/emulators")
    parser.add_argument("--node", default="node")
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", help="the source tree, whose documents give the sizes")
    options = parser.parse_args()
    try:
        cases = {"contents": case_contents, "dosbox": case_dosbox, "dosx8086": case_dosx8086,
                 "sizes": case_sizes}
        return cases[options.case](options)
    except (Failure, RuntimeError) as failure:
        print(f"FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
