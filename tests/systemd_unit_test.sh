#!/usr/bin/env bash
# The packaged unit as systemd reads it: it verifies with the built program in
# place of the installed one, and its exposure stays at 2.0 or below.
#   systemd_unit_test.sh SOURCE_DIR VANTREL_BINARY
set -euo pipefail
source_dir=$1
binary=$2
if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze is not installed (package systemd)"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s#^ExecStart=/usr/bin/vantrel #ExecStart=$binary #" "$source_dir/packaging/vantrel.service" >"$work/vantrel.service"
grep -q "^ExecStart=$binary --headless" "$work/vantrel.service"
# verify prints its findings and fails on any of them.
out=$(systemd-analyze verify "$work/vantrel.service" 2>&1) || { echo "$out"; exit 1; }
if [[ -n "$out" ]]; then echo "$out"; exit 1; fi
grep -qx 'Type=notify' "$work/vantrel.service"
grep -qx 'WatchdogSec=30' "$work/vantrel.service"
systemd-analyze security --offline=true --threshold=20 "$work/vantrel.service" | tail -1
