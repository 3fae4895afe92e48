#!/usr/bin/env bash
# Fault run: a machine with no sound device at all. The show must fall back
# to its silent clock and still play in step: at several moments the scene
# on screen is the one the (silent) music is in, and Esc ends it cleanly.
#
# usage: fault_silent_clock.sh; needs WIREFOLK, PROBE, SHOW_DATA, WIREFOLK_FORGE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"
need_show_data

start_private_x
start_silent_show
wait_window Wirefolk 20
t0=$(now_ms)
# The music starts after the show has loaded its data, within a second of
# the window appearing (the fixture loads in well under that).
for at in 3 9 21; do
  while (($(now_ms) - t0 < at * 1000)); do sleep 0.05; done
  kill -0 "$show_pid" 2>/dev/null || fail "the show ended at $at s"
  shot_since "$t0" "$work/shot.raw"
  check_scene "$work/shot.raw" "$shot_lo" "$shot_hi"
done
focus Wirefolk
press Escape
wait_exit 5
((exit_code == 0)) || fail "exit code $exit_code after Esc"
echo "PASS: the silent clock kept the show in step"
