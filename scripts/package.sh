#!/usr/bin/env bash
# Builds the release packages from clean build folders of their own:
#   vantrel           the program with its windows
#   vantrel-headless  the same program built without windows and sound, for a server
# each with a -dbgsym package holding the debugging symbols stripped from it.
# Release with debugging information, no sanitizer, stripped, tests left out.
#   scripts/package.sh [output-folder]     (default: packages/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-packages}
scripts/install-deps.sh --package
work=build-package
rm -rf "$work/windows" "$work/headless"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/vantrel*.deb "$out"/vantrel*.ddeb
# clang reads the precompiled Qt headers in every library (g++ refuses them
# where a library's Qt modules differ) and lld links in a fraction of ld's time.
compiler=()
if command -v clang++ >/dev/null; then compiler+=(-DCMAKE_CXX_COMPILER=clang++); fi
if command -v ld.lld >/dev/null; then compiler+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi
for variant in windows headless; do
    # The headless one has neither windows nor sound: no widget, GUI or OpenGL library.
    gui=ON
    if [[ $variant == headless ]]; then gui=OFF; fi
    cmake -S . -B "$work/$variant" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_GUI=$gui \
          -DVANTREL_WITH_MULTIMEDIA=$gui \
          -DVANTREL_BUILD_TESTS=OFF -DVANTREL_SANITIZE=OFF -DVANTREL_FUZZ=OFF -DVANTREL_PCH=ON \
          "${compiler[@]}" >/dev/null
    cmake --build "$work/$variant"
    if ! cpack_output=$(cd "$work/$variant" && cpack -G DEB 2>&1); then
        echo "$cpack_output" >&2
        echo "cpack failed in $work/$variant" >&2
        exit 1
    fi
    cp "$work/$variant"/*.deb "$out"/
    if compgen -G "$work/$variant/*.ddeb" >/dev/null; then cp "$work/$variant"/*.ddeb "$out"/; fi
done
ls -l "$out"
