#!/usr/bin/env bash
# Builds the module and the C++ tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/sanitize (and VELMORA_CHECK_LOCK: the
# process stops where the binding layer touches a Python object without the
# interpreter lock), then runs ctest and pytest under them, then a seeded
# hostile sweep over every module function (tests/python/hostile_sweep.py,
# HOSTILE_SECONDS long, 120 by default). Slow: pytest alone takes many
# minutes. Arguments go to pytest (for example a test file or -k). JOBS sets
# the build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

PYTHON=${PYTHON:-python3}
CXX=${CXX:-g++}
JOBS=${JOBS:-$(nproc)}
BUILD=build/sanitize
# The interpreter itself, not a launcher script, so that only it runs under
# the preloaded runtime.
PY=$("$PYTHON" -c 'import sys; print(sys.executable)')

SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# GCC 12 reports false -Wmaybe-uninitialized positives at this optimisation
# level with the sanitizers (std::variant of the JSON value, <regex>): they
# stay warnings in this build; the normal build keeps them errors.
WARN="-Wno-error=maybe-uninitialized"

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$SANITIZE $WARN -DVELMORA_CHECK_LOCK" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" \
  -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE" \
  -DCMAKE_MODULE_LINKER_FLAGS="$SANITIZE" \
  -DPython_EXECUTABLE="$PY" \
  -DVELMORA_BUILD_TESTS=ON
cmake --build "$BUILD" -j"$JOBS"

# Leak checking would report the interpreter's own lifetime allocations;
# huge requested sizes must come back as failed allocations, not aborts.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every suite runs whatever the others' outcome; the script fails if any does.
status=0
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS") || status=1

# The interpreter is not built with the sanitizers: their runtime (and the
# C++ runtime it intercepts) must be loaded before anything else.
PRELOAD="$("$CXX" -print-file-name=libasan.so) $("$CXX" -print-file-name=libstdc++.so)"
LD_PRELOAD="$PRELOAD" PYTHONPATH="$BUILD" "$PY" -m pytest -x -q -p no:cacheprovider tests/python "$@" || status=1

# Random hostile arguments and callbacks: only crashes, sanitizer reports and
# exceptions of unexpected types fail it. PYTHONMALLOC=malloc sends the
# interpreter's own allocations to the sanitizer, so that a read or a
# reference count of a Python object freed during a call is reported.
LD_PRELOAD="$PRELOAD" PYTHONMALLOC=malloc PYTHONPATH="$BUILD:tests/python" "$PY" tests/python/hostile_sweep.py \
  --seconds "${HOSTILE_SECONDS:-120}" || status=1
exit "$status"
