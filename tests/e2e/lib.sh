# Shared steps of the end-to-end tests: a private X server, the show under
# test, and waiting for what a viewer would see.
# Usage: source lib.sh; needs WIREFOLK and PROBE in the environment.
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=""
show_pid=""

cleanup() {
  [[ -n "$show_pid" ]] && kill -9 "$show_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_xvfb WxHxD: a private X server on a free display number. Xvfb
# writes the number once it accepts clients, which can take seconds on a
# busy machine.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  for _ in $(seq 300); do
    number=$(tr -dc '0-9' <"$work/display" 2>/dev/null || true)
    [[ -n "$number" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(tail -n 3 "$work/xvfb.log")"
    sleep 0.1
  done
  [[ -n "$number" ]] || fail "Xvfb did not start within 30 s"
  export DISPLAY=":$number"
}

# start_show: the real show with sound going to a file.
start_show() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$WIREFOLK" >"$work/show.log" 2>&1 &
  show_pid=$!
}

# wait_window TITLE SECONDS: until a window of that title is mapped.
wait_window() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    "$PROBE" find "$1" >/dev/null 2>&1 && return 0
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before window '$1' appeared"
    sleep 0.1
  done
  fail "no window '$1' within $2 s"
}

# wait_drawing TITLE SECONDS: until the window shows lines, that is, the
# show has loaded its data and its loop runs (keys pressed while it loads
# arrive together with their release and are lost, as in any frame loop
# that takes one message per pass).
wait_drawing() {
  local lit=0
  for _ in $(seq $(($2 * 10))); do
    lit=$("$PROBE" lit "$1" 2>/dev/null || echo 0)
    ((lit > 500)) && return 0
    sleep 0.1
  done
  fail "window '$1' shows no picture within $2 s ($lit lit pixels)"
}

# now_ms: monotonic-enough wall time in milliseconds.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_exit SECONDS: sets exit_code to the show's exit code; fails if it
# keeps running.
wait_exit() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while kill -0 "$show_pid" 2>/dev/null; do
    if (($(now_ms) > deadline)); then
      fail "the show did not end within $1 s"
    fi
    sleep 0.05
  done
  exit_code=0
  wait "$show_pid" || exit_code=$?
  show_pid=""
}

# press KEY: a key press and release for the focused window.
press() {
  xdotool key --delay 30 "$1"
}

# focus TITLE: give the window of that title the keyboard focus.
focus() {
  local id
  id=$("$PROBE" find "$1") || fail "no window '$1' to focus"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
}
