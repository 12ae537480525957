#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  address and undefined-behaviour sanitizers, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
cmake_flags=()
case "${1:-}" in
  "") ;;
  --sanitize) build_dir=build-sanitize; cmake_flags=(-DSANITIZE=ON) ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja "${cmake_flags[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
cd "$build_dir"
ctest --output-on-failure -j "$jobs"
