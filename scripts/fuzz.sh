#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while with address and
# undefined-behaviour sanitizers, starting from its seeds in fuzz/corpus/, two
# targets at a time.
#   scripts/fuzz.sh [seconds]     seconds per target, default 60
# A crash stops the script with the target's name and the path of the input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# VANTREL_FUZZ_BUILD names a build folder made with -DVANTREL_FUZZ=ON to use as it
# is (scripts/test.sh passes its own); otherwise build-fuzz is made for fuzzing.
build=${VANTREL_FUZZ_BUILD:-build-fuzz}

if ! grep -q '^VANTREL_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANTREL_FUZZ=ON -DVANTREL_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target vantrel_fuzzers

work=$(mktemp -d /tmp/vantrel-fuzz.XXXXXX)
crashes=$PWD/$build/fuzz-crashes
mkdir -p "$crashes"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# Two targets at a time (VANTREL_FUZZ_JOBS): one per core on a small machine.
jobs_at_once=${VANTREL_FUZZ_JOBS:-2}
fuzz_one() {
    local target=$1 name corpus run
    name=$(basename "$target")
    corpus=$work/$name
    mkdir -p "$corpus"
    # Seeds are copied, so what the run learns stays out of the tree.
    cp -r "fuzz/corpus/${name#fuzz_}/." "$corpus/"
    run=("$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
         -artifact_prefix="$crashes/$name-" "$corpus")
    # The sign target listens on loopback port 2000: on a loopback of its own
    # where one can be made, else it takes turns with the tests.
    if [[ $name == fuzz_sign_reply ]]; then
        if tests/own-loopback.sh true 2>/dev/null; then
            run=(tests/own-loopback.sh "${run[@]}")
        elif command -v flock >/dev/null; then
            run=(flock /tmp/vantrel-loopback-signs.lock "${run[@]}")
        fi
    fi
    "${run[@]}" >"$work/$name.log" 2>&1 || touch "$work/$name.failed"
}

targets=()
for target in "$build"/fuzz/fuzz_*; do
    [[ -x "$target" && -f "$target" ]] || continue
    targets+=("$target")
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
    echo "== $(basename "$target"), ${seconds} s"
    fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [[ -e "$work/$name.failed" ]]; then
        echo "== $name failed:" >&2
        tail -n 40 "$work/$name.log" >&2
        grep -h '^artifact_prefix\|Test unit written to' "$work/$name.log" | sed "s/^/$name: /" >&2 || true
        failed+=("$name")
        continue
    fi
    echo "== $name"
    grep -h '^stat::number_of_executed_units\|^#[0-9]*.*DONE' "$work/$name.log" | tail -n 2 || true
done

if ((${#failed[@]})); then
    echo "fuzz targets that crashed: ${failed[*]} (inputs in $crashes)" >&2
    exit 1
fi
