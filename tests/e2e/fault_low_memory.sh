#!/usr/bin/env bash
# Fault runs: the show started under an address-space limit (ulimit -v)
# too small for it: 400000 kB (today's desktops' session limits are of this
# size; the GL driver or loading fails) and 150000 kB (the GL driver cannot
# even be loaded). Either way the show must say on stderr and in a box that
# memory is short and how much it needs, and end with exit code 1 once the
# box is answered: no abort, no core dump, no X protocol error.
#
# usage: fault_low_memory.sh; needs WIREFOLK, PROBE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done

wirefolk=$(realpath "$WIREFOLK")  # the show runs in a folder of its own
start_xvfb 1024x600x24
for limit_kb in 400000 150000; do
  mkdir -p "$work/run$limit_kb"
  # A core dump, were one made, would land in the show's folder.
  (cd "$work/run$limit_kb" && ulimit -c unlimited && ulimit -v "$limit_kb" &&
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" exec "$wirefolk") >"$work/show.log" 2>&1 &
  show_pid=$!
  wait_window ERROR 20
  message=$(cat "$work/show.log")
  grep -q "^wirefolk: Not Enough Memory For " <<<"$message" ||
    fail "ulimit -v $limit_kb: no word of the memory on stderr while the box is up: $(head -c 400 <<<"$message")"
  focus ERROR
  press Return
  wait_exit 5
  # 1 is an exit of its own: a process killed by a signal reports 128 + N.
  ((exit_code == 1)) || fail "ulimit -v $limit_kb: exit code $exit_code, wanted 1 ($(tail -n 3 "$work/show.log"))"
  grep -q "X Error" "$work/show.log" && fail "ulimit -v $limit_kb: a raw X error: $(cat "$work/show.log")"
  [[ -z $(ls -A "$work/run$limit_kb") ]] || fail "ulimit -v $limit_kb: left $(ls "$work/run$limit_kb")"
  echo "ulimit -v $limit_kb: exit 1, $message"
done
echo "PASS: too little memory is told and ends the show with exit code 1"
