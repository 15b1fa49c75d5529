#!/usr/bin/env bash
# Runs the whole test suite (./test.sh) as a busy or small machine would:
#   scripts/test-under-load.sh load [TEST.SH ARGS...]       every core kept busy by stress-ng
#   scripts/test-under-load.sh two-cores [TEST.SH ARGS...]  on two cores only (taskset -c 0,1)
# Prints the suite's time on the last line; exits with the suite's status.
# The suite must hold either way: its waits are on events and on the
# machine's own progress, never on a span of wall-clock time.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
shift || true
case "$mode" in
load | two-cores) ;;
*)
    echo "usage: $0 load|two-cores [test.sh arguments]" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh --test
stress=""
if [ "$mode" = load ]; then
    # One CPU worker on every core, in a process group of its own so that it
    # ends with this script whatever the suite's outcome.
    setsid stress-ng --cpu "$(nproc)" --cpu-method matrixprod --quiet &
    stress=$!
    trap 'kill -- -"$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
fi
start=$(date +%s)
status=0
if [ "$mode" = two-cores ]; then
    taskset -c 0,1 ./test.sh "$@" || status=$?
else
    ./test.sh "$@" || status=$?
fi
echo "test suite ($mode): status $status, $(($(date +%s) - start)) s"
exit "$status"
