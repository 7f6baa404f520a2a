#!/usr/bin/env bash
# Installs what is needed, builds Vantrel and starts it (arguments go to vantrel,
# e.g. --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Its own folder: the test script's build (build/) has other options, and sharing
# one folder would rebuild everything each time one follows the other.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-run --target vantrel
exec build-run/src/vantrel "$@"
