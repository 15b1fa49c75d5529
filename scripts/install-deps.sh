#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing:
#   install-deps.sh --run    what building and running the runners takes (run.sh)
#   install-deps.sh [--test] that and everything the tests, the DOS build and
#                            the web page take (test.sh, build-web.sh)
set -euo pipefail

case "${1:---test}" in
--run) want="run" ;;
--test) want="test" ;;
*)
    echo "usage: $0 [--run | --test]" >&2
    exit 2
    ;;
esac

# The runners: the compiler and build tools, libpng, giflib for recordings,
# SDL2 for the window, the JSON library of the dumps and the fonts the
# character ROMs are made from (Terminus, and X11's misc-fixed in xfonts-base).
packages=(g++ cmake make pkg-config libpng-dev libgif-dev zlib1g-dev libsdl2-dev nlohmann-json3-dev
          xfonts-terminus-dos xfonts-base)

if [ "$want" = test ]; then
    # The tests and benchmarks, the DOS build (clang's MSP430 target, NASM,
    # mtools) and DOSBox, the window under Xvfb (xwd to look at it, xclip to read
    # its clipboard), the package (CPack's .deb reads the runners' libraries
    # with file and dpkg-shlibdeps; lintian checks it), the fuzzers, and
    # stress-ng for scripts/test-under-load.sh.
    packages+=(libgtest-dev libbenchmark-dev python3 dosbox nasm binutils xvfb xdotool evilwm
               mtools dpkg-dev file groff-base desktop-file-utils clang libclang-rt-14-dev
               x11-apps xclip lintian stress-ng)

    # The Markdown files rendered as a reader's browser would (GitHub's
    # dialect) to find a block left open.
    packages+=(cmark-gfm)

    # The translator against an MSP430: mspdebug's simulator, LLVM's MSP430
    # assembler and Unicorn's 8086.
    packages+=(mspdebug llvm python3-unicorn)

    # The web page (scripts/build-web.sh) and its tests: emscripten compiles
    # it, Chromium runs it headless.
    packages+=(emscripten chromium)

    # Node and npm for the DOSBox-X tests (test/dosx), from Debian unless some
    # other Node is installed already.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
