#!/usr/bin/env bash
# Fault run: the process is stopped for 5 s mid-scene (SIGSTOP, SIGCONT),
# as a debugger or an overloaded machine would stop it. The silent clock
# (no sound device) keeps running meanwhile, so the music is 5 s further on
# when the show wakes: the first frames after it must show the scene the
# music is in now, not the one it was stopped in.
#
# usage: fault_stop_continue.sh; needs WIREFOLK, PROBE, SHOW_DATA, WIREFOLK_FORGE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"
need_show_data

start_private_x
start_silent_show
wait_window Wirefolk 20
t0=$(now_ms)
# Stopped at about 21.5 s of music, in the long scene 16 (20 s to 25 s,
# green), and woken 5 s later in scene 17 or 18 (pink, blue), so that the
# scenes on either side are known for certain although the music's start is
# only known to within a second and a loaded machine may stop the show a
# second or two late, and their line colours are far apart.
while (($(now_ms) - t0 < 21500)); do sleep 0.05; done
shot_since "$t0" "$work/before.raw"
# Stopped right after the shot, before the slow check, so that the frame of
# the stopping moment is still the scene the shot showed.
kill -STOP "$show_pid"
stopped=$(now_ms)
check_scene "$work/before.raw" "$shot_lo" "$shot_hi"
# While stopped, the screen keeps the frame of the stopping moment.
shot "$work/stale.raw"
while (($(now_ms) - stopped < 5000)); do sleep 0.05; done
kill -CONT "$show_pid"
sleep 0.2
shot_since "$t0" "$work/after.raw"
check_scene "$work/after.raw" "$shot_lo" "$shot_hi"
# The check has teeth: the frame of the stopping moment is not accepted as
# the scene the music is in after the stop.
if scene_matches "$work/stale.raw" "$shot_lo" "$shot_hi"; then
  fail "the frame before the stop would pass as the scene after it; the check cannot tell them apart"
fi
focus Wirefolk
press Escape
wait_exit 5
((exit_code == 0)) || fail "exit code $exit_code after Esc"
echo "PASS: after the stop the show drew the scene the music is in"
