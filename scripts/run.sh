#!/usr/bin/env bash
# Installs what is needed, builds Vantrel and starts it (arguments go to vantrel,
# e.g. --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vantrel
exec build/src/vantrel "$@"
