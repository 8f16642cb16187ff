#!/usr/bin/env bash
# Builds the extension module and the C++ tests, then runs ctest and pytest
# (on the module of the build tree). Arguments go to pytest:
#   bash scripts/test.sh -k rsi
#
# Python: $PYTHON, by default the `python3` first on PATH, which is the
# active virtual environment's when one is active. The module is built for
# that Python and the tests run with it.
#
# Parallel jobs: $JOBS, by default the number of CPUs (nproc), for both the
# compilation and ctest (`JOBS=2 bash scripts/test.sh` on a small or shared
# machine).
#
# What it installs:
#   - with that Python's pip, into its environment: NumPy, pytest, CMake and
#     Ninja;
#   - GoogleTest, when /usr/include/gtest/gtest.h is missing: Debian's
#     libgtest-dev with apt-get, which needs root. Run as another user, or
#     without apt-get, the script stops and says what to install.
#
# The build tree is the one `pip install .` uses (build/release, set in
# pyproject.toml), configured by CMake directly: after an install, or an
# earlier run, only what changed is compiled, here usually the C++ tests
# alone. (pip's isolated build environment is new on every install, so a
# repeated install starts afresh.)
set -euo pipefail
cd "$(dirname "$0")/.."

PYTHON=${PYTHON:-python3}
BUILD_DIR=build/release
JOBS=${JOBS:-$(nproc)}

case "$JOBS" in
  '' | *[!0-9]* | 0)
    echo "scripts/test.sh: JOBS must be a positive integer (got '$JOBS')" >&2
    exit 1
    ;;
esac

if ! command -v "$PYTHON" >/dev/null 2>&1; then
  echo "scripts/test.sh: no '$PYTHON' on PATH; activate a virtual environment or set PYTHON" >&2
  exit 1
fi
if ! "$PYTHON" -m pip --version >/dev/null 2>&1; then
  echo "scripts/test.sh: '$PYTHON' has no pip; use a virtual environment (python3 -m venv .venv)" >&2
  exit 1
fi
echo "scripts/test.sh: using $("$PYTHON" -c 'import sys; print(sys.executable, sys.version.split()[0])')"

# GoogleTest for the C++ tests (Debian package).
if [ ! -f /usr/include/gtest/gtest.h ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "scripts/test.sh: installing libgtest-dev (GoogleTest) with apt-get"
    (apt-get update -qq && apt-get install -y -qq libgtest-dev) >/dev/null
  else
    echo "scripts/test.sh: GoogleTest is missing (/usr/include/gtest/gtest.h) and this script installs it" \
      "only as root with apt-get. Install it (Debian or Ubuntu: sudo apt-get install libgtest-dev)," \
      "then run the script again." >&2
    exit 1
  fi
fi

"$PYTHON" -m pip install -q --disable-pip-version-check "numpy>=2.0" "pytest>=7" cmake ninja

# The CMake and Ninja just installed for this Python.
PYTHON_EXE=$("$PYTHON" -c 'import sys; print(sys.executable)')
CMAKE_BIN=$("$PYTHON" -c 'import cmake; print(cmake.CMAKE_BIN_DIR)')
NINJA_BIN=$("$PYTHON" -c 'import ninja; print(ninja.BIN_DIR)')
export PATH="$CMAKE_BIN:$NINJA_BIN:$PATH"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_MAKE_PROGRAM="$NINJA_BIN/ninja" \
  -DPython_EXECUTABLE="$PYTHON_EXE" -DVELMORA_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"

(cd "$BUILD_DIR" && ctest --output-on-failure -j"$JOBS")
PYTHONPATH="$PWD/$BUILD_DIR${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" -m pytest -q tests/python "$@"
