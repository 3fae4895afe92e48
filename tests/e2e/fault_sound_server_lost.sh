#!/usr/bin/env bash
# Fault run: the sound server dies in the middle of the show. A private
# PulseAudio server (a null sink, its own runtime folder) plays the show's
# music until it is killed 5 s after the first picture. The show must go on
# drawing, with its clock going on at the music's pace, and end by itself
# at the end of the music (71.7 s), with exit code 0.
#
# The music really went through the server before the kill (a playback
# stream from the show on the server), or the run proves nothing.
#
# usage: fault_sound_server_lost.sh; needs WIREFOLK, PROBE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
for tool in Xvfb pulseaudio pactl python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed (pulseaudio, pulseaudio-utils)"; exit 77; }
done

pulse_pid=""
trap '[[ -n $pulse_pid ]] && kill -9 "$pulse_pid" 2>/dev/null; cleanup' EXIT

# The server and every client of it (the show, pactl) see only this folder:
# no user's sound server is touched, and no client starts a server of its
# own once this one is gone.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p "$HOME/.config/pulse" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  -L "module-null-sink sink_name=show_sink" -L module-native-protocol-unix \
  --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pulse_pid" 2>/dev/null || fail "the sound server did not start: $(tail -n 3 "$work/pulse.log")"
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the sound server does not answer within 10 s"

start_xvfb 1024x600x24
SDL_AUDIODRIVER=pulseaudio "$WIREFOLK" >"$work/show.log" 2>&1 &
show_pid=$!
wait_window Wirefolk 20
wait_drawing Wirefolk 20
# The music starts once the show has loaded and connected to the server,
# right before its first picture.
t0=$(now_ms)

# The show's music is a stream on the server.
streams=$(pactl list sink-inputs)
grep -q "application.process.id = \"$show_pid\"" <<<"$streams" ||
  fail "no stream of the show on the sound server: $(head -c 400 <<<"$streams")"
while (($(now_ms) - t0 < 5000)); do sleep 0.05; done
kill -9 "$pulse_pid"
wait "$pulse_pid" 2>/dev/null || true
pulse_pid=""
killed=$(now_ms)

# Still drawing lines: looked at 3 s and 25 s after the server died.
for at in 3000 25000; do
  while (($(now_ms) - killed < at)); do
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended $(($(now_ms) - killed)) ms after the sound server died"
    sleep 0.1
  done
  lit=$("$PROBE" lit Wirefolk 2>/dev/null || echo 0)
  ((lit > 500)) || fail "$((at / 1000)) s after the sound server died the window shows no lines ($lit lit pixels)"
done

# In step to the end: the music clock went on at its pace without the
# server, so the show ends by itself when the music would, 71.7 s after it
# started. (Through PulseAudio the music clock starts up to about 2 s after
# the first picture, hence the later bound.)
wait_exit 60
ended=$(python3 -c "print(($(now_ms) - $t0) / 1000)")
((exit_code == 0)) || fail "exit code $exit_code at the show's end without a sound server"
python3 -c "import sys; sys.exit(0 if 70.5 <= $ended <= 76.0 else 1)" ||
  fail "the show ended $ended s after its first picture, not at the music's end (71.7 s)"
echo "PASS: without its sound server from 5 s on the show drew on and ended $ended s after its first picture, exit 0"
