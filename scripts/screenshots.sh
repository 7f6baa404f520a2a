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
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is needed (scripts/install-deps.sh --test)" >&2; exit 1; }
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

VANTREL_ROOT=$root xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tools/vantrel-screenshots" "$out"
echo "screenshots: $(ls "$out"/*.png | tr '\n' ' ')"
