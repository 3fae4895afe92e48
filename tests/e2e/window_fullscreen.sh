#!/usr/bin/env bash
# On a 1024 x 600 screen the show takes the whole screen, draws, and ends
# promptly on Esc with exit code 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x600x24
start_show
wait_window Wirefolk 30
geometry=$("$PROBE" geometry Wirefolk)
[[ "$geometry" == "0 0 1024 600" ]] || fail "window geometry is '$geometry', not fullscreen 1024x600"

# The first scene's lines appear once the music runs.
wait_drawing Wirefolk 30

focus Wirefolk
press Escape
wait_exit 3; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after Esc"
echo "pass: fullscreen 1024x600, drawing, ended on Esc"
