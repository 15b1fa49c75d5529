#!/usr/bin/env bash
# Runs one libFuzzer target over its seed corpus for a while.
#   run_fuzz.sh FUZZER SEED_DIR WORK_DIR
# New inputs go to WORK_DIR/corpus, crashes to WORK_DIR/artifacts; the seeds
# in the repository are only read. TAVIR_FUZZ_SECONDS (default 5) sets the
# length, TAVIR_FUZZ_JOBS (default 1) the number of parallel fuzzing jobs:
#   TAVIR_FUZZ_SECONDS=3600 TAVIR_FUZZ_JOBS=2 run_fuzz.sh ...
set -euo pipefail
if [ "${1:-}" = "--no-clang" ]; then
    echo "fuzz tests skipped: clang++ with libFuzzer (libclang-rt-14-dev) is not installed"
    exit 77
fi
# Made absolute: the fuzzer runs in the work folder.
fuzzer=$(realpath -m -- "$1") seeds=$(realpath -m -- "$2") work=$(realpath -m -- "$3")
seconds=${TAVIR_FUZZ_SECONDS:-5}
jobs=${TAVIR_FUZZ_JOBS:-1}
if [ ! -x "$fuzzer" ]; then
    echo "fuzz test skipped: $fuzzer was not built"
    exit 77
fi
mkdir -p "$work/corpus" "$work/artifacts"
options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192
         -artifact_prefix="$work/artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
    options+=(-jobs="$jobs" -workers="$jobs")
fi
cd "$work"
exec "$fuzzer" "${options[@]}" "$work/corpus" "$seeds"
