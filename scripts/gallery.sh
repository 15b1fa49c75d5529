#!/usr/bin/env bash
# The reference pictures in docs/gallery/: one file a screen listed in
# docs/gallery/screens.txt, taken with the host runners' screenshots. The
# README's "What it shows" section shows them, and the golden test compares
# each screen of a build with them.
#
#   scripts/gallery.sh [BUILD_DIR]              takes them all again into
#                                               docs/gallery/
#   scripts/gallery.sh --check [BUILD_DIR]      takes them into a temporary
#                                               folder and compares (the test)
#
# BUILD_DIR (default build/) holds src/tavir and src/monochart. Either way the
# pictures are checked first: no two of them hold the same bytes (a screen
# that looks like another is listed as NAME = OTHER), each NAME = OTHER still
# looks like OTHER, and every picture the README shows is one of them.
# Nothing is written unless all of that holds.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/gallery-common.sh
declare -A executable=([tavir]=$tavir [monochart]=$monochart)
list=$gallery/screens.txt

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}
refuse() {
    echo "gallery: $list line $1: $2" >&2
    exit 2
}

# Each screen: one run whose keys end with the picture (taken[NAME] is
# "stored", or the OTHER it must look like); the keys then run out
# while the program waits, which ends the run with status 3.
declare -A taken=()
problems=()
stored=0
number=0
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    bars=${line//[^|]/}
    [ ${#bars} -eq 5 ] || refuse "$number" "$((${#bars} + 1)) fields, not six"
    IFS='|' read -r name program machine monitor words keys <<<"$line"
    name=$(trim "$name")
    program=$(trim "$program")
    machine=$(trim "$machine")
    monitor=$(trim "$monitor")
    keys=$(trim "$keys")
    read -ra word_list <<<"$words"
    [[ $name =~ ^([a-z0-9-]+)([[:space:]]*=[[:space:]]*([a-z0-9-]+))?$ ]] ||
        refuse "$number" "'$name' is not NAME or NAME = OTHER (lower-case letters, digits, -)"
    name=${BASH_REMATCH[1]}
    same_as=${BASH_REMATCH[3]}
    [ -n "${executable[$program]:-}" ] || refuse "$number" "no program '$program' (tavir, monochart)"
    [ -z "${taken[$name]:-}" ] || refuse "$number" "$name is listed twice"
    status=0
    (cd "$out" && "${executable[$program]}" --machine "$machine" --headless --monitor "$monitor" \
        --keys "$keys shot:$name.png" -- "${word_list[@]}" >/dev/null 2>"$out/errors") || status=$?
    if [ "$status" -ne 3 ] || [ ! -f "$out/$name.png" ]; then
        echo "gallery: $name: $program --machine $machine ended with $status, not waiting for a key:" >&2
        cat "$out/errors" >&2
        exit 1
    fi
    if [ -n "$same_as" ]; then
        mv "$out/$name.png" "$out/$name.alias"
        taken[$name]=$same_as
    else
        taken[$name]=stored
        stored=$((stored + 1))
    fi
done <"$list"
rm -f "$out/errors"

# Each NAME = OTHER still looks like OTHER, a picture of its own.
for name in "${!taken[@]}"; do
    same_as=${taken[$name]}
    [ "$same_as" != stored ] || continue
    if [ "${taken[$same_as]:-}" != stored ]; then
        problems+=("$name = $same_as: $same_as is not a screen with a picture of its own")
    elif ! cmp -s "$out/$name.alias" "$out/$same_as.png"; then
        problems+=("$name no longer looks like $same_as: give it a picture of its own (drop '= $same_as')")
    fi
    rm "$out/$name.alias"
done

# No two pictures hold the same bytes.
while read -r _ first second; do
    problems+=("${first%.png} and ${second%.png} are the same picture: list one as 'NAME = OTHER'")
done < <(cd "$out" && md5sum -- *.png | sort | awk '$1 == last {print $1, name, $2} {last = $1; name = $2}')

# Every picture the README shows is one of them.
while read -r shown; do
    [ -f "$out/${shown#"$gallery/"}" ] || problems+=("README.md shows $shown, which is not a picture of $list")
done < <(grep -o "$gallery/[^\")]*\.png" README.md | sort -u)

if [ ${#problems[@]} -ne 0 ]; then
    echo "gallery: nothing written:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    exit 1
fi

if ! $check; then
    find "$gallery" -maxdepth 1 -name '*.png' ! -name '*-ACTUAL.png' -delete
    cp "$out"/*.png "$gallery/"
    echo "gallery: $stored pictures in $gallery"
    exit 0
fi

# The check: the same files, byte for byte (golden test's -ACTUAL pictures
# aside).
differing -name '*.png' ! -name '*-ACTUAL.png'
if [ ${#differ[@]} -ne 0 ]; then
    echo "gallery: $gallery/ is not what this build shows; differing, missing or extra:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "regenerate it with: scripts/gallery.sh $build" >&2
    exit 1
fi
echo "gallery: all $stored pictures are up to date"
