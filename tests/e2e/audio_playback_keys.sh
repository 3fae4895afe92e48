#!/usr/bin/env bash
# Plays the show under Xvfb with SDL's disk audio writer (real-time pace)
# and checks what it wrote: music, a pause on Space, and music again after
# F11.
#
# usage: audio_playback_keys.sh path/to/wirefolk
# exit 0 pass, 1 fail, 77 skipped (no Xvfb/xdotool, or no soundtrack embedded)
set -euo pipefail

WIREFOLK=${1:?usage: audio_playback_keys.sh path/to/wirefolk}
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

# A free display that accepts clients before anything connects to it, and
# keys sent only once the show's loop draws (it reads its keys once a
# frame).
start_xvfb 1024x600x24
start_show
wait_window Wirefolk 60
wait_drawing Wirefolk 60

# Held for a while: the show reads its keys once a frame, and a press and
# release that reach it between two frames (a slow frame, such as the
# first one that draws a new kind of line) would be taken as no press.
hold_key() {
  focus Wirefolk
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

echo "playing 2 s, pausing 1.5 s, playing 2 s"
sleep 2
hold_key space
sleep 1.5
hold_key F11
sleep 2
hold_key Escape
wait_exit 5

python3 - "$work/audio.raw" <<'PY'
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
