#!/usr/bin/env bash
# Builds the extension module and the C++ tests, then runs ctest and pytest
# (on the module of the build tree).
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

# GoogleTest for the C++ tests (Debian package).
if [ ! -f /usr/include/gtest/gtest.h ]; then
  if command -v apt-get >/dev/null 2>&1; then
    (apt-get update -qq && apt-get install -y -qq libgtest-dev) >/dev/null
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
cmake --build "$BUILD_DIR"

(cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)")
PYTHONPATH="$PWD/$BUILD_DIR${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" -m pytest -q tests/python "$@"
