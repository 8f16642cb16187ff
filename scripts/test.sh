#!/usr/bin/env bash
# Builds velmora with its C++ tests in one fixed build dir, then runs ctest and pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

PYTHON=${PYTHON:-python3}

# GoogleTest for the C++ tests (Debian package).
if [ ! -f /usr/include/gtest/gtest.h ]; then
  if command -v apt-get >/dev/null 2>&1; then
    (apt-get update -qq && apt-get install -y -qq libgtest-dev) >/dev/null
  fi
fi

"$PYTHON" -m pip install -q --disable-pip-version-check "scikit-build-core>=0.10" "numpy>=2.0" "pytest>=7" cmake ninja

# One build: the extension module and the C++ tests, installed in place.
"$PYTHON" -m pip install -q --disable-pip-version-check --no-build-isolation \
  -Cbuild-dir=build/test -Ccmake.define.VELMORA_BUILD_TESTS=ON .

(cd build/test && ctest --output-on-failure -j"$(nproc)")
"$PYTHON" -m pytest -q tests/python "$@"
