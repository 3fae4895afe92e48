#!/usr/bin/env bash
# Fault run: the X server dies in the middle of the show (killed, as a
# crashed server or a closed remote session would vanish). With no display
# there is nothing to give back; the show must end at once with exit code 1
# and the X library's one-line message on stderr, and leave nothing
# running.
#
# usage: fault_x_server_lost.sh; needs WIREFOLK, PROBE
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done

start_xvfb 1024x600x24
start_show
wait_window Wirefolk 20
wait_drawing Wirefolk 20
sleep 1
kill -0 "$show_pid" 2>/dev/null || fail "the show ended before the X server was killed"
helpers=$(pgrep -P "$show_pid" || true)
kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
killed=$(now_ms)
wait_exit 5
taken=$(($(now_ms) - killed))
((exit_code == 1)) || fail "exit code $exit_code after the X server died, wanted 1"
message=$(grep -v '^CRITICAL' "$work/show.log" || true)
grep -q "X connection to $DISPLAY broken" <<<"$message" ||
  fail "no word of the lost X server on stderr: $(head -c 300 <<<"$message")"
for pid in $helpers; do
  kill -0 "$pid" 2>/dev/null && fail "helper process $pid is left running"
done
echo "PASS: the show ended $taken ms after the X server died, exit 1: $message"
