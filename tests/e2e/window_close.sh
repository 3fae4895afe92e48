#!/usr/bin/env bash
# Closing the show's window, as a window manager asks it to, ends the
# program with exit code 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x600x24
start_show
wait_window Wirefolk 30
"$PROBE" close Wirefolk
wait_exit 5; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after closing the window"
echo "pass: closing the window ends the show with code 0"
