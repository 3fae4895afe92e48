#!/usr/bin/env bash
# Fault run: Esc in the middle of the finale. F10 seeks to scene 37; the
# finale follows about 6 s later and lasts four beats (1.67 s). Esc half way
# through must end the show at once, with exit code 0 and the display mode
# given back.
#
# usage: fault_finale_escape.sh; needs WIREFOLK, PROBE, SHOW_DATA, WIREFOLK_FORGE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/fault_lib.sh"
need_show_data

start_private_x
size_before=$(screen_size)
# The silent clock: after the seek the music time is the wall time since it,
# so Esc lands 0.8 s into the finale give or take the key's delivery; the
# show still running just before proves it had not ended by itself.
start_silent_show
wait_window Wirefolk 20
sleep 1
# Worked out before the seek: on a busy machine the interpreter alone can
# take a good part of the finale's 1.67 s.
finale=$(scene_start 42)
wait_ms=$(python3 -c "print(int(($finale - $(scene_start 36) + 0.8) * 1000))")
focus Wirefolk
press F10
seeked=$(now_ms)
while (($(now_ms) - seeked < wait_ms)); do
  kill -0 "$show_pid" 2>/dev/null || fail "the show ended before the finale"
  sleep 0.02
done
kill -0 "$show_pid" 2>/dev/null || fail "the show ended before Esc in the finale"
pressed=$(now_ms)
press Escape
wait_exit 5
taken=$(($(now_ms) - pressed))
((exit_code == 0)) || fail "exit code $exit_code after Esc in the finale"
[[ $(screen_size) == "$size_before" ]] || fail "the display mode was not given back ($(screen_size), was $size_before)"
echo "PASS: Esc in the finale ended the show in $taken ms"
