#!/usr/bin/env bash
# Regenerates docs/gallery/: what tavir and monochart show, taken with the
# host runners' screenshots. The README's "What it shows" section shows them.
#
#   scripts/gallery.sh [BUILD_DIR]              writes docs/gallery/
#   scripts/gallery.sh --check [BUILD_DIR]      regenerates into a temporary
#                                               folder and compares (the test)
#
# BUILD_DIR (default build/) holds src/tavir and src/monochart. File names:
# ui-* the menu screen on each kind of display, help-* the help pages, test-*
# each test screen as it opens, test-*-key-K the same screen after key K
# flipped one register bit, *-composite the same on the CGA's composite
# monitor, plane-* the plane hardware, monochart-* the chart.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi
build=${1:-build}
for program in "$build/src/tavir" "$build/src/monochart"; do
    [ -x "$program" ] || { echo "gallery: no $program; build first (cmake --build $build)" >&2; exit 2; }
done
tavir=$(realpath "$build/src/tavir")
monochart=$(realpath "$build/src/monochart")

gallery=docs/gallery
if $check; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
else
    out=$gallery
    mkdir -p "$out"
    # The pictures only: the recordings are scripts/gallery-recordings.sh's.
    find "$out" -maxdepth 1 -name '*.png' -delete
fi

# run PROGRAM MACHINE KEYS [WORDS...]: one run whose key script ends by
# leaving the program; its shot: words write into the output folder. The
# CGA's monitor is $monitor.
monitor=rgbi
run() {
    local program=$1 machine=$2 keys=$3
    shift 3
    local status=0
    (cd "$out" && "$program" --machine "$machine" --headless --monitor "$monitor" --keys "$keys" \
        -- "$@") || status=$?
    if [ "$status" -ne 0 ]; then
        echo "gallery: $program --machine $machine ended with $status" >&2
        exit 1
    fi
}

# The menu as the program starts, on each display it can use (Up Enter: Exit):
# mode 13h on a VGA; mode 5 on an EGA (palette 1), on a VGA with /CGA0
# (palette 0) and on the CGA, whose mode 5 shows one palette whatever is
# asked; mode 7 on the MDA beside a CGA with /MDA.
run "$tavir" vga "shot:ui-vga.png Up Enter"
run "$tavir" ega "shot:ui-ega.png Up Enter"
run "$tavir" vga "shot:ui-vga-cga0.png Up Enter" /CGA0
run "$tavir" cga "shot:ui-cga.png Up Enter"
run "$tavir" cga+mda "shot:ui-mda.png Up Enter" /MDA

# The help pages.
run "$tavir" cga "Enter shot:help-1.png Space shot:help-2.png Space Up Enter"

# Each test screen as it opens, then a few bit flips, each from the opening
# state (a second press flips the bit back). Keys 0-7 are 3D8h's bits, a-h
# 3D9h's. Menu entries: Help, Mode 0..6, 160x100, Exit. Then the same on the
# composite monitor, with its own flips: there key 2 (colour burst off)
# matters in every 40-column mode, text included.
screen() { # NAME ENTRY SUFFIX KEYS...
    local name=$1 entry=$2 suffix=$3
    shift 3
    local keys="Down*$entry Enter shot:test-$name$suffix.png"
    for key in "$@"; do
        keys+=" $key shot:test-$name-key-$key$suffix.png $key"
    done
    run "$tavir" cga "$keys Esc Up*$entry Up Enter"
}
# (The RGBI monitor ignores bit 2 outside the graphics modes, and bit 5 of
# 3D9h in mode 5: such flips would show the opening picture again.)
screen mode0 1 "" 5 b
screen mode1 2 "" 0 3
screen mode2 3 "" 0 e
screen mode3 4 "" 5 3
screen mode4 5 "" f e 2
screen mode5 6 "" 2 e
screen mode6 7 "" a d 4
screen 160x100 8 "" 5 0
# (In 80-column timing the card sends no burst of its own, so mode 3 and
# 160x100 are grey whatever bit 2 says; key 0 gives 160x100 the 40-column
# clock and with it the burst.)
monitor=composite
screen mode0 1 -composite 2 b
screen mode1 2 -composite 2 0
screen mode2 3 -composite 2 e
screen mode3 4 -composite 5 3
screen mode4 5 -composite 2 f e
screen mode5 6 -composite 2 e
screen mode6 7 -composite 2 a d
screen 160x100 8 -composite 5 0
monitor=rgbi

# The 16-colour picture of the plane hardware's Mode 6.
run "$tavir" cga-planes "Down*7 Enter shot:plane-mode6.png Esc Up*8 Enter"

# monochart's two screens.
run "$monochart" mda "shot:monochart-1.png Space shot:monochart-2.png Space"

if ! $check; then
    echo "gallery: $(ls "$out" | wc -l) pictures in $out"
    exit 0
fi

# The check: the same files, byte for byte.
differ=()
while read -r name; do
    if [ ! -f "$gallery/$name" ] || [ ! -f "$out/$name" ] || ! cmp -s "$gallery/$name" "$out/$name"; then
        differ+=("$name")
    fi
done < <( (ls "$out"; find "$gallery" -maxdepth 1 -name '*.png' -printf '%f\n' 2>/dev/null) | sort -u)
if [ ${#differ[@]} -ne 0 ]; then
    echo "gallery: docs/gallery/ is not what this build shows; differing, missing or extra:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "regenerate it with: scripts/gallery.sh $build" >&2
    exit 1
fi
echo "gallery: all $(ls "$out" | wc -l) pictures are up to date"
