#!/usr/bin/env bash
# The Debian package of a build: cpack -G DEB into a temporary folder, then
# from outside: the files it installs, its control fields, the runners'
# --version and the manual pages as man reads them.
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
          ./usr/share/man/man1/monochart.1.gz ./usr/share/man/man1/tavir.1.gz)
[ -f /usr/share/doc/xfonts-terminus-dos/copyright ] && expected+=(./usr/share/doc/tavir/terminus-font-copyright)
if [ -f "$build/dist/tavir-dos.zip" ]; then
    expected+=(./usr/share/tavir/dos/MONOCHRT.COM ./usr/share/tavir/dos/README.TXT
               ./usr/share/tavir/dos/TAVIR.EXE ./usr/share/tavir/dos/tavir-dos.zip)
    [ -f "$build/dist/tavir.img" ] && expected+=(./usr/share/tavir/dos/tavir.img)
fi
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files (- expected, + packed)"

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
echo "package: $(basename "$deb"), ${#expected[@]} files as expected"
