#!/usr/bin/env bash
# Remakes the README's pictures of the Main, Send Automatic and Send Ethernet
# pages, status bar and sign board included: the windows run under Xvfb (a
# 1366x768 screen) on a temporary installation folder with sample recipients
# and groups.
#
#   scripts/screenshots.sh [--build DIR] [--out DIR]      (default out: docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
out=docs/screenshots
while (($#)); do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h | --help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screenshots: unknown option $1" >&2; exit 2 ;;
    esac
done
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is needed (scripts/install-deps.sh --screenshots)" >&2; exit 1; }
if [[ ! -x "$build/tools/vantrel-screenshots" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$build" --target vantrel-screenshots >/dev/null
fi

root=$(mktemp -d /tmp/vantrel-screenshots.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/MV" "$out"
printf 'AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\nMaster= True*\r\n\r\n' >"$root/MV/MVSettings1.txt"
printf '{\\rtf1 Vantrel}\r\n' >"$root/VantrelInstructions.rtf"
printf '#Lobby;127.0.0.2*\r\n#North Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n' >"$root/MVRecipients1.txt"
printf '$North\r\n$North@#Lobby;127.0.0.2**\r\n$North@#North Gate;127.0.0.3**\r\n$Yard\r\n$Yard@#Yard;127.0.0.4**\r\n' \
    >"$root/MVGroups1.txt"
# Six signs on the board; the picture shows the second and the fifth missing an alert.
printf '#Lobby;127.0.0.2*\r\n#North Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n#Gym;127.0.0.5*\r\n#Library;127.0.0.6*\r\n#Canteen;127.0.0.7*\r\n\r\n' \
    >"$root/MVAutomatic1.txt"

# On a real X server the system's D-Bus library keeps a buffer to the end; a
# sanitized build would call that a leak and fail the pictures. Leaks are the tests' to find.
VANTREL_ROOT=$root xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb \
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$build/tools/vantrel-screenshots" "$out"
echo "screenshots: $(ls "$out"/*.png | tr '\n' ' ')"

# The status page of the endpoint, in headless Chromium: `vantrel --headless`
# with its status port, a pty as the receive port and three simulated signs, the
# last one refusing, so after one alert and its retry it shows red.
status_page_screenshot() {
    local work port vantrel_pid i
    command -v chromium >/dev/null || { echo "screenshots: chromium is needed (scripts/install-deps.sh --screenshots)" >&2; return 1; }
    command -v socat >/dev/null || { echo "screenshots: socat is needed (scripts/install-deps.sh --test)" >&2; return 1; }
    if [[ ! -x "$build/src/vantrel" || ! -x "$build/tools/vantrel-signsim" ]]; then
        cmake --build "$build" --target vantrel vantrel-signsim >/dev/null
    fi
    work=$(mktemp -d /tmp/vantrel-status-shot.XXXXXX)
    local pids=()
    # shellcheck disable=SC2064
    trap "kill \${pids[*]} 2>/dev/null; wait 2>/dev/null; rm -rf '$work'" RETURN
    mkdir -p "$work/root/MV"
    printf 'AutoOpenCommPort1;TRUE*\r\nDefaultCommPort; Port 1*\r\nMaster= False*\r\n\r\n' >"$work/root/MV/MVSettings1.txt"
    printf '{\\rtf1 Vantrel}\r\n' >"$work/root/VantrelInstructions.rtf"
    printf '#Lobby;127.0.0.2*\r\n#North Gate;127.0.0.3*\r\n#Yard;127.0.0.4*\r\n\r\n' >"$work/root/MVAutomatic1.txt"
    "$build/tools/vantrel-signsim" --address 127.0.0.2 </dev/null >"$work/sign2.log" 2>&1 & pids+=($!)
    "$build/tools/vantrel-signsim" --address 127.0.0.3 </dev/null >"$work/sign3.log" 2>&1 & pids+=($!)
    "$build/tools/vantrel-signsim" --address 127.0.0.4 --refuse </dev/null >"$work/sign4.log" 2>&1 & pids+=($!)
    socat pty,raw,echo=0,link="$work/receiver" pty,raw,echo=0,link="$work/port1" 2>"$work/socat.log" & pids+=($!)
    for _ in $(seq 50); do [[ -e "$work/receiver" && -e "$work/port1" ]] && break; sleep 0.1; done
    port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    VANTREL_ROOT=$work/root VANTREL_COMM1=$work/port1 "$build/src/vantrel" --headless --status-port "$port" \
        2>"$work/vantrel.err" & vantrel_pid=$!
    pids+=("$vantrel_pid")
    for _ in $(seq 100); do grep -q 'Vantrel ready' "$work/vantrel.err" && break; sleep 0.1; done
    printf '<ID01><PZ>FIRE ALARM Hall 3 TEST' >"$work/receiver"
    # The alert settles 4 s, each sign is judged 15 s after its send, the
    # refusing one is tried again 5 s later: about 45 s until the board is set.
    for i in $(seq 120); do
        /usr/bin/python3 - "$port" <<'PY' && break
import json, sys, urllib.request, urllib.error
try:
    body = urllib.request.urlopen("http://127.0.0.1:%s/health" % sys.argv[1], timeout=10).read()
except urllib.error.HTTPError as e:
    body = e.read()
sys.exit(0 if json.loads(body).get("lastDelivery") else 1)
PY
        sleep 0.5
    done
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,520 \
        --screenshot="$out/status-page.png" "http://127.0.0.1:$port/" >/dev/null 2>&1
    echo "screenshots: $out/status-page.png"
}
status_page_screenshot
