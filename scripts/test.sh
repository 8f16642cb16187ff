#!/usr/bin/env bash
# Builds velmora with its C++ tests, installs it, then runs ctest and pytest.
#
# The build directory is the one `pip install .` uses (build/release, set in
# pyproject.toml): after an install, or a previous run, only what changed is
# compiled again, and the C++ tests are added to the same tree.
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

"$PYTHON" -m pip install -q --disable-pip-version-check "scikit-build-core>=0.10" "numpy>=2.0" "pytest>=7" cmake ninja

# One build: the extension module and the C++ tests, installed.
"$PYTHON" -m pip install -q --disable-pip-version-check --no-build-isolation \
  -Ccmake.define.VELMORA_BUILD_TESTS=ON .

(cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)")
"$PYTHON" -m pytest -q tests/python "$@"
