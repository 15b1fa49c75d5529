# What the two gallery scripts share, sourced by each: their command line
# ([--check] [BUILD_DIR]), the runners of that build and a temporary folder.
# Sets check (true or false), tavir, monochart, gallery and out.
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
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# differing FIND_TEST...: sets the array differ to the names, among those in
# $out and the files of $gallery that find's tests pick, that are missing on
# one side or not the same byte for byte.
differing() {
    differ=()
    local name
    while read -r name; do
        if [ ! -f "$gallery/$name" ] || [ ! -f "$out/$name" ] || ! cmp -s "$gallery/$name" "$out/$name"; then
            differ+=("$name")
        fi
    done < <( (ls "$out"; find "$gallery" -maxdepth 1 "$@" -printf '%f\n') | sort -u)
}
