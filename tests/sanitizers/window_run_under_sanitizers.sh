#!/usr/bin/env bash
# A window run with a recording, in a sanitizer build: on an X server and a sound server of
# its own, from the start (the window and the sound device open while the show already runs)
# through a skip to the closing screens, recorded to a video (the encoder's threads, FFmpeg's
# slice threads). Passes when the run ends by itself with exit 0 and no sanitizer has reported
# anything: in the ThreadSanitizer build no race, in the AddressSanitizer one no memory error
# and no leak (the system libraries' own named in leak.supp). Usage: this INTRO
set -euo pipefail
intro=$1
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d)
chmod 700 "$work"
servers=()
finish() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT
# Waits for a condition (the command in "$@") for up to a minute: a loaded machine is slow.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    echo "gave up waiting for: $*" >&2
    return 1
}

# -noreset: the server stays as it is when its last client goes.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >/dev/null 2>&1 &
servers+=($!)
wait_for test -s "$work/display"
display=:$(cat "$work/display")

# The sound server keeps its state under HOME and XDG_RUNTIME_DIR: both ours alone.
HOME=$work XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work env -u DBUS_SESSION_BUS_ADDRESS \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/native" \
    -L "module-null-sink sink_name=intro_test rate=48000" >/dev/null 2>&1 &
servers+=($!)
server=unix:$work/native
sound_server_ready() { PULSE_SERVER=$server pactl info >/dev/null 2>&1; }
wait_for sound_server_ready

status=0
DISPLAY=$display PULSE_SERVER=$server TSAN_OPTIONS="suppressions=$here/thread.supp" \
    LSAN_OPTIONS="suppressions=$here/leak.supp" \
    "$intro" --keys y25 --seed 1 --from closing-screens --record "$work/show.mkv" \
    --record-size 320x240 >"$work/out" 2>"$work/err" </dev/null || status=$?
if [ "$status" -ne 0 ] || grep -q Sanitizer "$work/err" || [ ! -s "$work/show.mkv" ]; then
    cat "$work/err" >&2
    echo "the window run ended with exit code $status" >&2
    exit 1
fi
echo "a window run with --record: exit 0, no report from the sanitizers"
