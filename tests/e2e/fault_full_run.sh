#!/usr/bin/env bash
# Fault run: the whole show, untouched. It must end by itself four beats
# after the last scene, at about 71.7 s of music (between 70 s and 75 s
# after it starts drawing: the music starts with the first picture, and the
# loading before it takes longer the busier the machine), with exit code 0
# and the display mode given back.
#
# usage: fault_full_run.sh; needs WIREFOLK, PROBE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"

start_private_x
size_before=$(xdotool getdisplaygeometry)
start_show
wait_window Wirefolk 20
wait_drawing Wirefolk 30
shown=$(now_ms)
while kill -0 "$show_pid" 2>/dev/null; do
  (($(now_ms) - shown < 80000)) || fail "the show still runs 80 s after it started drawing"
  sleep 0.05
done
ran=$(($(now_ms) - shown))
exit_code=0
wait "$show_pid" || exit_code=$?
show_pid=""
echo "the show ended by itself $ran ms after it started drawing"
((exit_code == 0)) || fail "exit code $exit_code"
((ran >= 70000 && ran <= 75000)) || fail "ended after $ran ms, not between 70 s and 75 s"
[[ $(xdotool getdisplaygeometry) == "$size_before" ]] ||
  fail "the display mode was not given back ($(xdotool getdisplaygeometry), was $size_before)"
echo "PASS: a full run ended by itself with the display mode given back"
