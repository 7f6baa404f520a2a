#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server whose default input is a
# pipe source fed in real time with a tone, so recording tests capture real
# samples at the pace a microphone gives them.
#   tests/audio-env.sh <command> [args...]
# Without PulseAudio the command runs anyway and its audio tests skip, unless
# VANTREL_REQUIRE_AUDIO=1 (as scripts/test.sh sets), where that is a failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d /tmp/vantrel-audio.XXXXXX)
feeder=
cleanup() {
    if [[ -n $feeder ]]; then kill "$feeder" 2>/dev/null; fi
    XDG_RUNTIME_DIR=$runtime pulseaudio --kill >/dev/null 2>&1
    rm -rf "$runtime"
}
trap cleanup EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PULSE_SERVER
fifo=$runtime/microphone.fifo

if command -v pulseaudio >/dev/null && command -v pactl >/dev/null \
    && pulseaudio --daemonize=yes --exit-idle-time=-1 -n --disable-shm=yes --use-pid-file=yes \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=vantrel_speaker" \
        --load="module-pipe-source source_name=vantrel_microphone file=$fifo format=s16le rate=22050 channels=1" \
        </dev/null >/dev/null 2>&1 \
    && pactl set-default-source vantrel_microphone && pactl set-default-sink vantrel_speaker; then
    python=/usr/bin/python3
    [[ -x $python ]] || python=python3
    "$python" "$here/audio-feed.py" "$fifo" 22050 </dev/null >/dev/null 2>&1 &
    feeder=$!
    export VANTREL_AUDIO_SERVER=1
elif [[ ${VANTREL_REQUIRE_AUDIO:-} == 1 ]]; then
    echo "audio-env.sh: could not start PulseAudio with a pipe source" >&2
    exit 1
fi
"$@"
