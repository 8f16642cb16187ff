#!/usr/bin/env bash
# Builds bench/core_timing.cpp against the static libraries of an existing
# build directory (default build/bench) and runs it: the library table, the
# floors of the recurrences and the record lines against their floors; with a
# thread count, also the computations on that many threads against one.
#   bash bench/core_timing.sh [build-dir] [bars] [repeats] [threads]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/bench}"
bars="${2:-1000000}"
repeats="${3:-7}"
threads="${4:-0}"
"${CXX:-g++}" -O2 -DNDEBUG -std=c++23 -ffp-contract=off -fno-fast-math -Wno-psabi -Isrc \
  -pthread bench/core_timing.cpp "$build/libstrategies_core.a" "$build/libindicators_core.a" \
  "$build/libfactors_core.a" "$build/libvelmora_core.a" -o "$build/core_timing"
"$build/core_timing" "$bars" "$repeats" "$threads"
