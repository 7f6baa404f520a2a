#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# One build folder, build/, with clang, warnings as errors, and the address and
# undefined-behaviour sanitizers: every test, the fuzz targets, the program
# without windows, and the delivery tests once more on the portable sign sockets.
# (scripts/run.sh builds into build-run/, so neither rebuilds the other.)
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase says on stderr how long it took, so a slow one shows where.
phase_began=$SECONDS
phase() {
    echo "-- test.sh: $1 took $((SECONDS - phase_began)) s ($SECONDS s in all)" >&2
    phase_began=$SECONDS
}
scripts/install-deps.sh --test
phase packages
scripts/check-format.sh
phase format
# lld links the sixty-odd sanitized executables in a fraction of ld's time.
options=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_WERROR=ON
         -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
cmake -S . -B build "${options[@]}" -DVANTREL_FUZZ=ON >/dev/null
cmake --build build
phase "build/"
# What build/ proves of the other configuration (the program without windows,
# the portable sockets) it proves in one tree; this only checks that the
# configuration with both switched on still generates a whole build.
cmake -S . -B build-core "${options[@]}" -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_GUI=OFF \
      -DVANTREL_PORTABLE_SOCKETS=ON >/dev/null
cmake --build build-core -- -n >/dev/null
phase "build-core/ (configure)"
# The recording and screen-reader tests must find their sound server and
# accessibility bus here; they never skip on CI.
export VANTREL_REQUIRE_AUDIO=1 VANTREL_REQUIRE_ACCESSIBILITY=1
# The full-disk test mounts its own small tmpfs (CI runs as root): it may not skip.
export VANTREL_REQUIRE_TMPFS=1
# Three at a time: most tests wait on a pty, a server or the clock part of the
# time, so a third keeps both cores busy (four only add contention).
(cd build && ctest --output-on-failure -j3 "$@")
phase "tests in build/"
# The release packages, built as an administrator gets them (clean Release
# trees of their own, no sanitizer), hold what they must; the unit reads clean.
scripts/package.sh build-package/out
scripts/check-package.sh build-package/out
phase package
# Every parser's fuzz target survives a short run, so none of them rots; they
# were built above beside the tests, and run two at a time. (Finding new faults
# takes longer runs: scripts/fuzz.sh with no argument gives each a minute.)
VANTREL_FUZZ_BUILD=build scripts/fuzz.sh 5
phase fuzzing
