#!/bin/sh
# Runs the engine's in-process flash benchmark and then the whole-program benchmarks, so that
# their figures come from the same run. Arguments: the build folder (default build), then
# arguments for pelcor_program_bench (for example --benchmark_filter=Flash).
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
"$build/bench/flash_download_bench"
"$build/bench/pelcor_program_bench" "$@"
