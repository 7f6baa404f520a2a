#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/check-format.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build
# The core must stand without widgets: build the program with the windows switched off.
cmake -S . -B build-core -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_BUILD_GUI=OFF >/dev/null
cmake --build build-core --target vantrel
# The portable sign sockets stay true too: the delivery tests run again on them.
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_BUILD_GUI=OFF \
    -DVANTREL_PORTABLE_SOCKETS=ON >/dev/null
delivery_tests=$(basename -s .cpp tests/tst_delivery*.cpp)
# shellcheck disable=SC2086 # one target per word
cmake --build build-portable --target $delivery_tests
# The recording and screen-reader tests must find their sound server and
# accessibility bus here; they never skip on CI.
export VANTREL_REQUIRE_AUDIO=1 VANTREL_REQUIRE_ACCESSIBILITY=1
# The full-disk test mounts its own small tmpfs (CI runs as root): it may not skip.
export VANTREL_REQUIRE_TMPFS=1
(cd build && ctest --output-on-failure -j2 "$@")
(cd build-portable && ctest --output-on-failure -j2 -R '^tst_delivery')
# The Debian package holds what it must, and the service unit reads clean.
scripts/check-package.sh build
# Every parser's fuzz target builds and survives a short run, so none of them rots.
scripts/fuzz.sh 10
