#!/usr/bin/env bash
# The Debian package of a build: cpack -G DEB into a temporary folder, then
# from outside: the files it installs (the same as `cmake --install`), its
# control fields, the runners' --version, the manual pages as man reads them,
# the copyright file, the changelog and the desktop entries.
#   package_test.sh BUILD_DIR VERSION
# Exit status 0 pass, 1 fail, 77 skipped (no cpack or dpkg-deb).
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/*.deb)
[ "$(basename "$deb")" = "tavir_${version}_amd64.deb" ] || [ "$(basename "$deb")" = "tavir_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file $(basename "$deb")"

# Every file (not folder) the package installs.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
expected=(./usr/bin/monochart ./usr/bin/tavir
          ./usr/share/man/man1/monochart.1.gz ./usr/share/man/man1/tavir.1.gz
          ./usr/share/doc/tavir/copyright ./usr/share/doc/tavir/changelog.gz
          ./usr/share/applications/monochart.desktop ./usr/share/applications/tavir.desktop
          ./usr/share/icons/hicolor/48x48/apps/monochart.png ./usr/share/icons/hicolor/48x48/apps/tavir.png
          ./usr/share/icons/hicolor/128x128/apps/monochart.png ./usr/share/icons/hicolor/128x128/apps/tavir.png)
[ -f /usr/share/doc/xfonts-terminus-dos/copyright ] && expected+=(./usr/share/doc/tavir/terminus-font-copyright)
if [ -f "$build/dist/tavir-dos.zip" ]; then
    expected+=(./usr/share/tavir/dos/MONOCHRT.COM ./usr/share/tavir/dos/README.TXT
               ./usr/share/tavir/dos/TAVIR.EXE ./usr/share/tavir/dos/tavir-dos.zip)
    [ -f "$build/dist/tavir.img" ] && expected+=(./usr/share/tavir/dos/tavir.img)
fi
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files (- expected, + packed)"

# `cmake --install` puts the same files in its prefix, and nothing else.
cmake --install "$build" --prefix "$work/prefix/usr" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
(cd "$work/prefix" && find . ! -type d | sort) >"$work/installed"
diff -u "$work/files" "$work/installed" || fail "cmake --install and the package differ (- packed, + installed)"

[ "$(dpkg-deb -f "$deb" Package)" = tavir ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "Depends lacks SDL2: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/root"
for program in tavir monochart; do
    said=$("$work/root/usr/bin/$program" --version)
    [ "$said" = "$program $version" ] || fail "$program --version says '$said'"
    page=$work/root/usr/share/man/man1/$program.1.gz
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    text=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 2>/dev/null | sed 's/.\x08//g')
    for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" <<<"$text" || fail "$program.1 has no $section section"
    done
    grep -q "$version" <<<"$text" || fail "$program.1 does not give the version"
done

# The copyright file in Debian's machine-readable format: our files and the
# Terminus Font's licence for the character ROMs, each licence given in full.
copyright=$work/root/usr/share/doc/tavir/copyright
head -1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "copyright: no machine-readable Format line"
for licence in all-rights-reserved OFL-1.1; do
    grep -q "^License: $licence\$" "$copyright" || fail "copyright: no full text of $licence"
done
if ! grep -q "^License:.*and OFL-1.1" "$copyright" || ! grep -q "Dimitar Toshkov Zhekov" "$copyright"; then
    fail "copyright: the Terminus Font's copyright is missing"
fi

# The changelog: Debian's format, its newest entry this version.
zcat "$work/root/usr/share/doc/tavir/changelog.gz" >"$work/changelog"
said=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) || fail "changelog: $said"
[ "$said" = "$version" ] || fail "changelog's newest entry is $said, not $version"

# Each desktop entry starts its runner's window, in no terminal, with an icon
# the package holds.
for program in tavir monochart; do
    entry=$work/root/usr/share/applications/$program.desktop
    head -1 "$entry" | grep -qx "\[Desktop Entry\]" || fail "$program.desktop: no [Desktop Entry] group"
    for line in "Type=Application" "Exec=$program --window" "Icon=$program" "Terminal=false"; do
        grep -qx "$line" "$entry" || fail "$program.desktop lacks $line"
    done
    grep -q "^Categories=.*;$" "$entry" || fail "$program.desktop has no Categories list"
    for size in 48 128; do
        icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$program.png
        [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
        # The PNG's IHDR gives the width and the height, 4 bytes each.
        dims=$(dd if="$icon" bs=1 skip=16 count=8 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //')
        [ "$dims" = "0 0 0 $size 0 0 0 $size" ] || fail "$program's ${size}x${size} icon is not that size"
    done
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/root/usr/share/applications/"*.desktop || fail "desktop-file-validate"
fi
# Debian's own checks, at error and warning level (install-deps.sh --test
# installs lintian).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh --test)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
echo "package: $(basename "$deb"), ${#expected[@]} files as expected"
