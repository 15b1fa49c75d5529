#!/usr/bin/env bash
# The recordings in docs/gallery/: what a picture cannot show (blinking, the
# cursor), as animated GIFs taken with the host runners' --record. The
# README's "What it shows" section shows them beside the pictures.
#
#   scripts/gallery-recordings.sh [BUILD_DIR]          records them again into
#                                                      docs/gallery/
#   scripts/gallery-recordings.sh --check [BUILD_DIR]  records them into a
#                                                      temporary folder and
#                                                      compares (the test)
#
# BUILD_DIR (default build/) holds src/tavir and src/monochart. Each key
# script stops at a screen, so that the GIF ends (and loops) there: the run
# ends with status 3, the script run out while the program waits for a key.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/gallery-common.sh

# record NAME PROGRAM MACHINE KEYS: the run from power-on recorded to NAME.gif.
names=()
record() {
    local name=$1 program=$2 machine=$3 keys=$4
    local status=0
    (cd "$out" && "$program" --machine "$machine" --headless --keys "$keys" --record "$name.gif" \
        >/dev/null 2>"$out/errors") || status=$?
    if [ "$status" -ne 3 ] || [ ! -f "$out/$name.gif" ]; then
        echo "gallery: $name: $program --machine $machine ended with $status, not waiting for a key:" >&2
        cat "$out/errors" >&2
        exit 1
    fi
    names+=("$name.gif")
}

# Mode 1's attributes 80h-FFh blinking (3D8h bit 5 set, as the BIOS leaves
# it) with the cursor, for 2 s; the MDA's cursor and blinking attributes in
# monochart's chart.
record recording-mode1-blink "$tavir" cga "Down*2 Enter wait:120"
record recording-monochart-cursor "$monochart" mda "wait:100"
rm -f "$out/errors"

if ! $check; then
    find "$gallery" -maxdepth 1 -name 'recording-*.gif' -delete
    cp "$out"/*.gif "$gallery/"
    echo "gallery: ${#names[@]} recordings in $gallery"
    exit 0
fi

# The check: the same files, byte for byte.
differing -name 'recording-*.gif'
if [ ${#differ[@]} -ne 0 ]; then
    echo "gallery: the recordings in $gallery/ are not what this build records; differing, missing or extra:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "record them again with: scripts/gallery-recordings.sh $build" >&2
    exit 1
fi
echo "gallery: all ${#names[@]} recordings are up to date"
