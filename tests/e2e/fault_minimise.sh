#!/usr/bin/env bash
# Fault run: the window is minimised for 6 s and restored. The music goes on
# meanwhile (the show only stops drawing), so after the restore the screen
# shows the scene the music has reached, not the one it was minimised in;
# a music that had stood still would be 6 s (several scenes) behind. While
# minimised the show must not spin.
# The silent clock is used so that the music's time is the wall clock's.
#
# usage: fault_minimise.sh; needs WIREFOLK, PROBE, SHOW_DATA, WIREFOLK_FORGE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"
need_show_data

start_private_x
start_silent_show
wait_window Wirefolk 20
t0=$(now_ms)
id=$("$PROBE" find Wirefolk)
while (($(now_ms) - t0 < 5000)); do sleep 0.05; done
shot_since "$t0" "$work/before.raw"
check_scene "$work/before.raw" "$shot_lo" "$shot_hi"

# Without a window manager nobody acts on an iconify request, so the window
# is unmapped directly, which is what a window manager does on minimising.
xdotool windowminimize "$id" 2>/dev/null || true
sleep 0.5
if "$PROBE" find Wirefolk >/dev/null 2>&1; then xdotool windowunmap --sync "$id"; fi
"$PROBE" find Wirefolk >/dev/null 2>&1 && fail "the window could not be minimised"
minimised=$(now_ms)
cpu_before=$(cpu_ticks "$show_pid")
while (($(now_ms) - minimised < 6000)); do
  kill -0 "$show_pid" 2>/dev/null || fail "the show ended while minimised"
  sleep 0.2
done
# Minimised, the show waits for events instead of spinning: a spinning loop
# takes a whole core (100 ticks a second); waiting takes about one tick.
cpu_ticks_used=$(($(cpu_ticks "$show_pid") - cpu_before))
((cpu_ticks_used < 300)) || fail "the minimised show used $cpu_ticks_used CPU ticks in 6 s"
xdotool windowmap --sync "$id"
focus_again "$id"
sleep 0.3
shot_since "$t0" "$work/after.raw"
check_scene "$work/after.raw" "$shot_lo" "$shot_hi"
press Escape
wait_exit 5
((exit_code == 0)) || fail "exit code $exit_code after Esc"
echo "PASS: after the restore the show drew the scene the music had reached"
