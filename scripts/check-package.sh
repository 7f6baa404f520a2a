#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what it holds, and
# checks the service unit where systemd is there to read it.
#   scripts/check-package.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if command -v systemd-analyze >/dev/null 2>&1; then
    # The unit names /usr/bin/vantrel, which a build machine need not have: point it at the build.
    unit_dir=$(mktemp -d)
    trap 'rm -rf "$unit_dir"' EXIT
    sed "s#/usr/bin/vantrel#$(pwd)/$build/src/vantrel#" packaging/vantrel.service >"$unit_dir/vantrel.service"
    if ! systemd-analyze verify "$unit_dir/vantrel.service"; then
        echo "systemd-analyze verify found problems in packaging/vantrel.service" >&2
        exit 1
    fi
    echo "vantrel.service: systemd-analyze verify passed"
else
    echo "vantrel.service: not verified, systemd-analyze is not on this machine"
fi

if ! cpack_output=$(cd "$build" && cpack -G DEB 2>&1); then
    echo "$cpack_output" >&2
    echo "cpack failed" >&2
    exit 1
fi
deb=$(ls -t "$build"/vantrel_*.deb | head -n1)
listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vantrel ./usr/bin/vantrel-signsim ./usr/lib/systemd/system/vantrel.service \
            ./usr/share/doc/vantrel/README.md ./usr/share/man/man1/vantrel.1 \
            ./usr/share/vantrel/VantrelInstructions.rtf; do
    if ! grep -q " $path\$" <<<"$listing"; then
        echo "$deb lacks $path" >&2
        exit 1
    fi
done
echo "$(basename "$deb"): binary, simulator, unit, README, manual page and instructions present"
