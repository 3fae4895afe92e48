#!/usr/bin/env bash
# On a screen without a 1024 x 600 mode the show asks whether to run in a
# window: Yes gives a 1024 x 600 client window, No ends with exit code 0
# after telling the viewer, with no show window ever made.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280x720x24

# Yes.
start_show
wait_window "Orvo GL" 30
focus "Orvo GL"
press Return
wait_window Wirefolk 30
read -r _ _ width height < <("$PROBE" geometry Wirefolk)
[[ "$width x $height" == "1024 x 600" ]] || fail "windowed client area is $width x $height"
wait_drawing Wirefolk 30
focus Wirefolk
press Escape
wait_exit 5; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after Esc in windowed mode"

# No.
start_show
wait_window "Orvo GL" 30
focus "Orvo GL"
press Escape
wait_window ERROR 10
"$PROBE" find Wirefolk >/dev/null && fail "a show window was made although the viewer said No"
focus ERROR
press Return
wait_exit 5; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after declining windowed mode"
echo "pass: Yes gives a 1024x600 window, No closes with code 0"
