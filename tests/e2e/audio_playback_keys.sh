#!/usr/bin/env bash
# Plays the show under Xvfb with SDL's disk audio writer (real-time pace)
# and checks what it wrote: music, a pause on Space, and music again after
# F11.
#
# usage: audio_playback_keys.sh path/to/wirefolk
# exit 0 pass, 1 fail, 77 skipped (no Xvfb/xdotool, or no soundtrack embedded)
set -euo pipefail

exe=${1:?usage: audio_playback_keys.sh path/to/wirefolk}
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
show_pid=""
cleanup() {
  [[ -n $show_pid ]] && kill "$show_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 1

export DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw
"$exe" >"$work/show.log" 2>&1 &
show_pid=$!

press() {
  local window
  window=$(xdotool search --name '^Wirefolk$' | head -n 1 || true)
  if [[ -z $window ]]; then echo "FAIL: no show window"; exit 1; fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # Held for a while: the show reads its keys once a frame, and a press and
  # release that reach it between two frames (a slow frame, such as the
  # first one that draws a new kind of line) would be taken as no press.
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

echo "playing 3 s, pausing 1.5 s, playing 2 s"
sleep 3
press space
sleep 1.5
press F11
sleep 2
press Escape
for _ in $(seq 50); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$show_pid" 2>/dev/null; then echo "FAIL: the show did not end on Esc"; exit 1; fi
wait "$show_pid" || true
show_pid=""

python3 - "$work/out.raw" <<'PY'
import array, sys

RATE = 48000
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
left = samples[0::2]
if not any(left):
    print("skip: nothing but silence was written (no soundtrack embedded?)")
    sys.exit(77)

# The longest run of exact silence after the music started is the pause.
start = next(i for i, s in enumerate(left) if s)
best_len, best_at, run = 0, 0, 0
for i in range(start, len(left)):
    run = run + 1 if left[i] == 0 else 0
    if run > best_len:
        best_len, best_at = run, i - run + 1
if best_len < RATE // 2:
    print(f"FAIL: no pause found (longest silence {best_len / RATE:.3f} s)")
    sys.exit(1)
print(f"music from {start / RATE:.3f} s, paused at {best_at / RATE:.3f} s for {best_len / RATE:.3f} s")

# The exact continuation (sample for sample from the heard position) is
# checked by the engine's own tests on a known MP3; here the soundtrack's
# own silences make that ambiguous, so only its going on is checked.
after = left[best_at + best_len:]
if sum(1 for v in after if v) < RATE // 10:
    print("FAIL: the music did not go on after F11")
    sys.exit(1)
print(f"music went on after F11 for {len(after) / RATE:.3f} s: PASS")
PY
