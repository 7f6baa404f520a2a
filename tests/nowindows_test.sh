#!/usr/bin/env bash
# The program built without windows: it needs no widget library, and started
# with no display and no option it relays as a service would, then stops
# cleanly on SIGTERM.
#   nowindows_test.sh VANTREL_BINARY
set -euo pipefail
binary=$1
if ! needed=$(readelf -d "$binary" | grep NEEDED); then
    echo "FAIL: cannot read the libraries $binary needs"
    exit 1
fi
if grep -q 'libQt6Widgets' <<<"$needed"; then
    echo "FAIL: $binary needs libQt6Widgets:"
    echo "$needed"
    exit 1
fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
VANTREL_ROOT=$work/root "$binary" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
    grep -q 'Vantrel ready:' "$work/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q 'Vantrel ready:' "$work/err"; then
    echo "FAIL: no \"Vantrel ready:\" line"
    cat "$work/out" "$work/err"
    exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
cat "$work/out" "$work/err"
if [[ $status -ne 0 ]]; then
    echo "FAIL: exit status $status after SIGTERM"
    exit 1
fi
echo "PASS: ran without windows and stopped cleanly"
