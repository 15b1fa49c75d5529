#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(g++ cmake make pkg-config libgtest-dev libpng-dev zlib1g-dev libsdl2-dev
          nlohmann-json3-dev libbenchmark-dev python3 dosbox nasm binutils xvfb xdotool evilwm xfonts-base
          mtools dpkg-dev groff-base clang libclang-rt-14-dev xfonts-terminus-dos
          x11-apps xclip)

# The web page (scripts/build-web.sh) and its tests: emscripten compiles it,
# Chromium runs it headless.
packages+=(emscripten chromium)

# Node and npm for the DOSBox-X tests (test/dosx), from Debian unless some
# other Node is installed already.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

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
