#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format; names the places that do.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/vantrel-format.$$; then
    grep -E '^[^ ].*(warning|error):' /tmp/vantrel-format.$$ | cut -d: -f1 | sort -u \
        | sed 's/^/differs from .clang-format (clang-format -i): /' >&2
    rm -f /tmp/vantrel-format.$$
    exit 1
fi
rm -f /tmp/vantrel-format.$$
