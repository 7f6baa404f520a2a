#!/bin/sh
# Runs a command in a network namespace of its own, with nothing but a loopback:
# every 127.0.0.0/8 address and port 2000 on it belong to this test alone, so
# tests with signs run side by side instead of taking turns. Needs root (CI has it).
#   tests/own-loopback.sh <command> [args...]
exec unshare --net sh -c 'ip link set lo up && exec "$@"' own-loopback "$@"
