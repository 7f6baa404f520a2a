#!/usr/bin/env bash
# Runs the demo with three signs and checks what it printed: every answering
# sign shows both alerts, the silent one was tried again, and the receiver got
# one acknowledgement per alert. The program's clock runs VANTREL_DEMO_RATE
# times faster (default 10): its judgements, retry and hold-off keep their order.
set -euo pipefail
source_dir=$1
build_dir=$2
rate=${VANTREL_DEMO_RATE:-10}
out=$("$source_dir/scripts/demo.sh" --signs 3 --headless --build "$build_dir" --rate "$rate" 2>&1)
echo "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
sign_block() { awk -v s="-- $1" '$0 == s {on = 1; next} /^-- |^== / {on = 0} on' <<<"$out"; }
for sign in 127.0.0.2 127.0.0.3; do
    block=$(sign_block "$sign")
    grep -q "page Z shows: TORNADO WARNING for Lake County until 5 PM" <<<"$block" || fail "$sign lacks alert 1"
    grep -q "page Z shows: SEVERE THUNDERSTORM WATCH for Lake County" <<<"$block" || fail "$sign lacks alert 2"
done
silent=$(sign_block 127.0.0.4)
(( $(grep -c "page Z shows: TORNADO" <<<"$silent") >= 2 )) || fail "the silent sign was not tried twice with alert 1"
grep -q "== Acknowledgements the receiver got: 2$" <<<"$out" || fail "not one acknowledgement per alert"
grep -q "127.0.0.4 \*\*Possible ERROR-NO Ack from Sign." <<<"$out" || fail "no error line for the silent sign"
echo "demo summary as expected"
