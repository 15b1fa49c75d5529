#!/usr/bin/env bash
# Builds tavir and runs it on the simulated CGA machine: in a window when a
# display is available, otherwise a short tour through the menu whose
# screenshots are written to out/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVIR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] && [ -z "${TAVIR_HEADLESS:-}" ]; then
    exec build/src/tavir --machine cga --window "$@"
fi

mkdir -p out
build/src/tavir --machine cga --shot out/exit.png --keys \
    "shot:out/menu.png Down Enter shot:out/mode0.png 1 3 f shot:out/mode0-flipped.png Esc \
     Up Enter shot:out/help1.png Space shot:out/help2.png Space \
     Down*6 Enter shot:out/mode5.png Esc Down*2 Enter shot:out/160x100.png Esc Down Enter" "$@"
echo "tavir ran on the simulated CGA; screenshots are in $(pwd)/out:"
ls out/*.png
