#!/usr/bin/env bash
# Fault run: 1,000 random key presses and releases of Space and F1..F11 at
# random intervals (0 to 30 ms), keys held across each other, releases of
# keys never pressed and of Esc among them, the way a child at the keyboard
# would play. The show must survive all of it and end cleanly on Esc. The
# sequence comes from a fixed seed, so a failure can be replayed.
#
# usage: fault_random_keys.sh; needs WIREFOLK, PROBE (ffmpeg, as every fault run)
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"

start_private_x
start_show
wait_window Wirefolk 20
focus Wirefolk

# One xdotool run plays the whole sequence, so the intervals are its own
# sleeps rather than process start-ups. Every key ends released.
python3 - >"$work/keys.txt" <<'PY'
import random
rng = random.Random(20261215)
keys = ["space"] + [f"F{n}" for n in range(1, 12)]
held = set()
words = []
for _ in range(1000):
    r = rng.random()
    if r < 0.03:
        words.append("keyup Escape")          # a release without its press
    elif held and r < 0.5:
        k = rng.choice(sorted(held))
        held.discard(k)
        words.append(f"keyup {k}")
    else:
        k = rng.choice(keys)
        held.add(k)
        words.append(f"keydown {k}")
    words.append(f"sleep {rng.randint(0, 30) / 1000:.3f}")
for k in sorted(held):
    words.append(f"keyup {k}")
print(" ".join(words))
PY
read -r -a sequence <"$work/keys.txt"
xdotool "${sequence[@]}"
kill -0 "$show_pid" 2>/dev/null || { wait "$show_pid" || true; fail "the show ended during the key storm (log: $(tail -n 5 "$work/show.log"))"; }
# Still drawing after the storm (F11 resumes whatever Space paused).
press F11
sleep 1
"$PROBE" find Wirefolk >/dev/null || fail "the window is gone after the key storm"
press Escape
wait_exit 5
((exit_code == 0)) || fail "exit code $exit_code after Esc"
echo "PASS: 1,000 random key events, then a clean end on Esc"
