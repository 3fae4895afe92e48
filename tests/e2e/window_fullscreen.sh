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
lit=0
for _ in $(seq 100); do
  lit=$("$PROBE" lit Wirefolk || echo 0)
  ((lit > 500)) && break
  sleep 0.1
done
((lit > 500)) || fail "the show presents no picture ($lit lit pixels)"

focus Wirefolk
press Escape
wait_exit 3; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after Esc"
echo "pass: fullscreen 1024x600, $lit lit pixels, ended on Esc"
