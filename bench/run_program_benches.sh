#!/bin/sh
# Runs the engine's in-process flash benchmark and then the whole-program benchmarks, so that
# their figures come from the same run. The runs of the whole-program benchmarks are taken in
# turn, so that a machine that slows down for a while slows pelcor and its peers alike.
# Arguments: the build folder (default build), then arguments for pelcor_program_bench (for
# example --benchmark_filter=Flash).
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
"$build/bench/flash_download_bench"
"$build/bench/pelcor_program_bench" --benchmark_enable_random_interleaving=true "$@"
