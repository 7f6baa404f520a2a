#!/usr/bin/env bash
# Runs a command on a private session bus with the accessibility bus switched
# on, as it is when a screen reader runs, so the toolkit's bridge goes live.
#   tests/a11y-env.sh <command> [args...]
# Without the bus tools the command runs anyway and its bridge tests skip,
# unless VANTREL_REQUIRE_ACCESSIBILITY=1 (as scripts/test.sh sets).
set -u
if command -v dbus-run-session >/dev/null && command -v dbus-send >/dev/null \
    && [[ -x /usr/libexec/at-spi-bus-launcher ]]; then
    # XDG_RUNTIME_DIR keeps the bus sockets out of the home folder.
    runtime=$(mktemp -d /tmp/vantrel-a11y.XXXXXX)
    trap 'rm -rf "$runtime"' EXIT
    chmod 700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
    dbus-run-session -- bash -c '
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
            variant:boolean:true >/dev/null || exit 1
        "$@"' a11y-env "$@" 2> >(grep -v "Failed to set fd limit" >&2)
    exit $?
elif [[ ${VANTREL_REQUIRE_ACCESSIBILITY:-} == 1 ]]; then
    echo "a11y-env.sh: no session bus or accessibility bus launcher" >&2
    exit 1
fi
"$@"
