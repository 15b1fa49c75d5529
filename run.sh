#!/usr/bin/env bash
# Builds tavir and runs it on the simulated CGA machine: in a window when a
# display is available, otherwise a short tour through the menu whose
# screenshots are written to out/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVIR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TAVIR_HEADLESS:-}" ]; then
    # A display named that cannot be opened (no server, no permission) is no
    # reason to fail: the headless tour shows the program all the same.
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    status=0
    build/src/tavir --machine cga --window "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "no display to open a window on" "$errors"; then
        cat "$errors" >&2
        exit "$status"
    fi
    echo "the display could not be opened; running the headless tour instead"
fi

mkdir -p out
# In mode 0, 5 turns blinking off (attributes 80h-FFh get bright backgrounds) and
# a sets the border blue: two flips whose effect the screenshot shows.
build/src/tavir --machine cga --shot out/exit.png --keys \
    "shot:out/menu.png Down Enter shot:out/mode0.png 5 a shot:out/mode0-flipped.png Esc \
     Up Enter shot:out/help1.png Space shot:out/help2.png Space \
     Down*6 Enter shot:out/mode5.png Esc Down*2 Enter shot:out/160x100.png Esc Down Enter" "$@"
echo "tavir ran on the simulated CGA; screenshots are in $(pwd)/out:"
ls out/*.png
