#!/usr/bin/env python3
"""Writes RTPROBE.EXE's far-data blobs into a folder: byte k of each is
(k * multiplier + addend) & FFh, so the probe can check every byte it reads."""
import os
import sys

BLOBS = {
    "probe_blob_a": (30000, 7, 3),
    "probe_blob_b": (16383, 13, 91),
    "probe_blob_c": (30001, 1, 0),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (count, multiplier, addend) in BLOBS.items():
        with open(os.path.join(folder, name + ".bin"), "wb") as f:
            f.write(bytes((k * multiplier + addend) & 0xFF for k in range(count)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
