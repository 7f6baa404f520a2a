#!/usr/bin/env bash
# The whole road of an alert without any hardware: a pty pair stands in for the
# alert receiver, simulated signs listen on 127.0.0.2 and up (the last one
# silent, so the retry shows), and Vantrel relays two alerts of different
# colours to them. Everything runs in a temporary installation folder and
# stops by itself.
#
#   scripts/demo.sh [--signs N] [--headless] [--build DIR] [--rate N]
#
# Windows are shown when a display is there, unless --headless is given.
# --rate N runs the program's clock N times faster (1 to 100, default 1): the
# 15 s judgements, the retry and the hold-off pass in a fraction of the time.
set -euo pipefail
cd "$(dirname "$0")/.."

signs=5
build=build
headless=0
rate=1
while (($#)); do
    case "$1" in
    --signs) signs=$2; shift 2 ;;
    --headless) headless=1; shift ;;
    --build) build=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown option $1" >&2; exit 2 ;;
    esac
done
if ! [[ "$signs" =~ ^[0-9]+$ ]] || ((signs < 2 || signs > 50)); then
    echo "demo: --signs takes 2 to 50 (one of them stays silent)" >&2
    exit 2
fi
if ! [[ "$rate" =~ ^[0-9]+$ ]] || ((rate < 1 || rate > 100)); then
    echo "demo: --rate takes 1 to 100" >&2
    exit 2
fi
for tool in socat /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "demo: $tool is needed (scripts/install-deps.sh --test)" >&2; exit 1; }
done
if [[ ! -x "$build/src/vantrel" || ! -x "$build/tools/vantrel-signsim" ]]; then
    echo "demo: building Vantrel in $build" >&2
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$build" --target vantrel vantrel-signsim >/dev/null
fi

work=$(mktemp -d /tmp/vantrel-demo.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

root=$work/root
mkdir -p "$root/MV"
# Port 1 is the receiver's pty; it opens at launch.
printf 'AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\nMaster= False*\r\n\r\n' >"$root/MV/MVSettings1.txt"
printf '{\\rtf1 Vantrel demo}\r\n' >"$root/VantrelInstructions.rtf"
# The daily sign clock update (03:00) is no part of the demo: a run over that
# minute would queue its commands among the alerts.
printf 'AutoTimeUpdate1;FALSE*\r\n' >"$root/MV/MVDurationSettings1.txt"

: >"$root/MVAutomatic1.txt"
addresses=()
for ((i = 0; i < signs; i++)); do
    address=127.0.0.$((i + 2))
    addresses+=("$address")
    reply=ok
    if ((i == signs - 1)); then reply=silent; fi
    printf '#Sign %d;%s*\r\n' $((i + 1)) "$address" >>"$root/MVAutomatic1.txt"
    "$build/tools/vantrel-signsim" --address "$address" --reply "$reply" \
        </dev/null >"$work/sign-$address.log" 2>&1 &
    pids+=($!)
done
printf '\r\n' >>"$root/MVAutomatic1.txt"

socat pty,raw,echo=0,link="$work/receiver" pty,raw,echo=0,link="$work/port1" 2>"$work/socat.log" &
pids+=($!)
for _ in $(seq 50); do [[ -e "$work/receiver" && -e "$work/port1" ]] && break; sleep 0.1; done
for address in "${addresses[@]}"; do
    for _ in $(seq 50); do grep -q listening "$work/sign-$address.log" && break; sleep 0.1; done
done

mode=(--headless)
if ((!headless)) && [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then mode=(); fi
VANTREL_ROOT=$root VANTREL_COMM1=$work/port1 VANTREL_CLOCK_RATE=$rate "$build/src/vantrel" "${mode[@]}" \
    >"$work/vantrel.out" 2>"$work/vantrel.err" &
vantrel_pid=$!
pids+=("$vantrel_pid")
# The receiver speaks once the program holds its port open: a second after launch,
# later on a slow machine (or a sanitized build), and what comes before is lost.
port_device=$(readlink -f "$work/port1")
holds_port() {
    local fd
    for fd in "/proc/$vantrel_pid/fd"/*; do
        [[ "$(readlink "$fd" 2>/dev/null)" == "$port_device" ]] && return 0
    done
    return 1
}
for _ in $(seq 300); do
    if holds_port; then break; fi
    sleep 0.1
done
# Without windows the program says when start-up is over and its port is read;
# with them, a second's grace stands in for that line.
settle=1
if ((${#mode[@]})); then
    for _ in $(seq 300); do
        if grep -q "Vantrel ready: " "$work/vantrel.err" 2>/dev/null; then settle=0; break; fi
        if ! kill -0 "$vantrel_pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
fi

first='<ID01><PZ>TORNADO WARNING for Lake County until 5 PM'
second='<ID01><PZ>SEVERE THUNDERSTORM WATCH for Lake County'
echo "Vantrel demo: $signs signs on ${addresses[0]} to ${addresses[-1]} (the last one silent)"
echo "installation folder $root"
if ((rate > 1)); then echo "the program's clock runs $rate times faster"; fi

# The receiver side: writes the first alert, and the second one as soon as the
# first sign shows the first (so it comes while the first is being delivered),
# each once the one before was answered. It holds its end of the line until the
# demo is over, collecting every byte the program answers.
/usr/bin/python3 - "$work/receiver" "$work/acks" "$work/stop" "$settle" \
    "$work/sign-${addresses[0]}.log" "$first" "$second" <<'EOF' &
import os, sys, time, tty
path, acks_path, stop_path, settle, first_sign_log, *alerts = sys.argv[1:]
fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
os.set_blocking(fd, False)
time.sleep(float(settle))
got = b""


def take():
    global got
    try:
        got += os.read(fd, 64)
        return True
    except BlockingIOError:
        return False


def wait_until(condition, seconds):
    deadline = time.time() + seconds
    while not condition() and time.time() < deadline:
        if not take():
            time.sleep(0.05)
    return condition()


def shown(alert):
    try:
        with open(first_sign_log, encoding="latin-1") as log:
            return any("page Z shows: " + alert.replace("<ID01><PZ>", "") in line for line in log)
    except OSError:
        return False


for n, alert in enumerate(alerts):
    if n > 0 and not wait_until(lambda: shown(alerts[n - 1]), 60):
        print(f"{time.strftime('%H:%M:%S')} receiver: no sign shows alert {n}", flush=True)
    os.write(fd, alert.encode("latin-1"))
    print(f"{time.strftime('%H:%M:%S')} receiver sent alert {n + 1}: {alert}", flush=True)
    want = len(got) + 9  # "<ID01>S " and a zero byte
    wait_until(lambda: len(got) >= want, 20)
    print(f"{time.strftime('%H:%M:%S')} receiver got: {got[want - 9:]!r}", flush=True)
# Whatever else the program answers counts too, up to the end of the demo.
wait_until(lambda: os.path.exists(stop_path), 600)
while take():
    pass
open(acks_path, "wb").write(got)
EOF
receiver_pid=$!
pids+=("$receiver_pid")

# Done when the second alert's delivery has ended: its text is in the saved log.
deadline=$((SECONDS + 150))
until grep -qa "THUNDERSTORM" "$root/MV/MVAutoLog1.txt" 2>/dev/null; do
    if ((SECONDS > deadline)); then echo "demo: the second delivery did not end in time" >&2; break; fi
    if ! kill -0 "$vantrel_pid" 2>/dev/null; then echo "demo: vantrel stopped:" >&2; cat "$work/vantrel.err" >&2; break; fi
    sleep 0.2
done
kill -TERM "$vantrel_pid" 2>/dev/null || true
wait "$vantrel_pid" 2>/dev/null || true
# The receiver lets go of the line last.
touch "$work/stop"
wait "$receiver_pid" 2>/dev/null || true

echo
echo "== What each sign shows"
for address in "${addresses[@]}"; do
    echo "-- $address"
    grep -E "shows:|replied|connection from" "$work/sign-$address.log" | sed 's/^/   /' || echo "   (nothing)"
done
echo
echo "== Acknowledgements the receiver got: $(tr -d '\000' <"$work/acks" 2>/dev/null | grep -o '<ID01>S ' | wc -l)"
echo
echo "== Automatic log (MV/MVAutoLog1.txt)"
tr -d '\r' <"$root/MV/MVAutoLog1.txt" | grep -v '^$' | sed 's/^/   /'
echo
echo "== Error log (MV/MVErrorLog1.txt)"
tr -d '\r' <"$root/MV/MVErrorLog1.txt" | grep -v '^$' | sed 's/^/   /' || true
