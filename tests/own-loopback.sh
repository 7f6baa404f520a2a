#!/bin/sh
# Runs a command in a network namespace of its own, with nothing but a loopback:
# every 127.0.0.0/8 address and port 2000 on it belong to this test alone, so
# tests with signs run side by side instead of taking turns. Needs root (CI has it).
# Where a mount namespace can be made too, it gets Debian's usual host table,
# where "localhost" is both ::1 and 127.0.0.1, so a sign named by a name with two
# addresses is tried on each whatever the machine's own table says. (In a chroot
# it cannot: the root there is no mount point. The tests then see the machine's.)
#   tests/own-loopback.sh <command> [args...]
if unshare --net --mount true 2>/dev/null; then
    exec unshare --net --mount sh -c '
        ip link set lo up || exit 1
        hosts=$(mktemp) || exit 1
        printf "127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n" >"$hosts"
        mount --bind "$hosts" /etc/hosts || exit 1
        rm -f "$hosts"
        exec "$@"' own-loopback "$@"
fi
exec unshare --net sh -c 'ip link set lo up && exec "$@"' own-loopback "$@"
