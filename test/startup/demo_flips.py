#!/usr/bin/env python3
"""The flips the README's first example and run.sh's tour show change the picture.

Each demo flips register bits on a test screen and takes a picture: below
the status line, that picture must differ from the screen without the flips
(the demo run again with them left out), and it must not be one flat colour
(a flip that turns the video off shows nothing).
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import zlib


def png_rows(path):
    """A PNG's image data as its rows (each with its filter byte), as stored."""
    with open(path, "rb") as f:
        data = f.read()
    chunks, at, width, channels = [], 8, 0, 3
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            channels = {0: 1, 2: 3, 4: 2, 6: 4}[body[9]]
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    pixels = zlib.decompress(b"".join(chunks))
    stride = 1 + width * channels
    return [pixels[k:k + stride] for k in range(0, len(pixels), stride)]


def below_status_line(rows):
    # The test screens' status line is on the top text rows (the top sixth of
    # the picture): a flip that changes only its digits shows nothing. A row
    # is stored against the one above it, so the first one kept is dropped too.
    return rows[len(rows) // 6 + 1:]


def flat(rows):
    # One value, or two with the rows' filter bytes: no picture at all.
    return len(set(b"".join(rows))) <= 2


def run(tavir, machine, words, folder):
    # Every picture is taken in the scratch folder, under its own name.
    words = [w if not w.startswith("shot:") else "shot:" + os.path.basename(w[5:]) for w in words]
    subprocess.run([os.path.abspath(tavir), "--machine", machine, "--headless", "--keys",
                    " ".join(words)], cwd=folder, check=True, capture_output=True, timeout=120)


def check(name, tavir, machine, words, first_flip, shot, faults):
    """The flips are words[first_flip:] up to the shot; the demo is run with and without them."""
    last = words.index(shot)
    flips = words[first_flip:last]
    if not flips:
        faults.append(f"{name}: no flips before {shot}")
        return
    picture = os.path.basename(shot[5:])
    with tempfile.TemporaryDirectory() as with_flips, tempfile.TemporaryDirectory() as without:
        run(tavir, machine, words, with_flips)
        run(tavir, machine, words[:first_flip] + words[last:], without)
        after = png_rows(os.path.join(with_flips, picture))
        before = png_rows(os.path.join(without, picture))
    if below_status_line(before) == below_status_line(after):
        faults.append(f"{name}: the flips {' '.join(flips)} change no more than the status line")
    if flat(after):
        faults.append(f"{name}: the picture after the flips {' '.join(flips)} is one colour")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavir", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    faults = []

    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    example = re.search(r"^build/src/tavir (--machine \S+ --keys \"[^\"]*\")$", readme, re.M)
    if not example:
        faults.append("README.md has no first example 'build/src/tavir --machine M --keys ...'")
    else:
        words = shlex.split(example.group(1))
        keys = words[3].split()
        shot = next(w for w in keys if w.startswith("shot:"))
        # The flips come after the last Enter that opened the test screen.
        opened = max(k for k, w in enumerate(keys[:keys.index(shot)]) if w == "Enter")
        check("README.md's first example", args.tavir, words[1], keys, opened + 1, shot, faults)

    with open(os.path.join(args.source, "run.sh"), encoding="utf-8") as f:
        script = f.read()
    tour = re.search(r"--machine (\S+) --shot \S+ --keys \\\n\s*\"([^\"]*)\"", script)
    if not tour:
        faults.append("run.sh has no tour 'build/src/tavir --machine M --shot F --keys ...'")
    else:
        keys = tour.group(2).replace("\\\n", " ").split()
        check("run.sh's tour", args.tavir, tour.group(1), keys,
              keys.index("shot:out/mode0.png") + 1, "shot:out/mode0-flipped.png", faults)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
