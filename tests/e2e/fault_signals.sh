#!/usr/bin/env bash
# Fault runs: SIGINT, SIGTERM and SIGHUP (Ctrl+C, a polite kill, the
# terminal closing) in every phase of the show. Each must end the show
# within a few seconds with exit code 128 + the signal's number, the
# display as it was, no show window and none of the show's helper processes
# left behind.
#
# Phases, on a screen with the show's 1024 x 600 mode: start (the window is
# up, nothing drawn yet: loading; a preloaded shim holds the show there
# until the signal has been sent, so the run never races its first frame),
# playing, paused (Space: nothing is
# drawn), minimised, the finale; on a screen without that mode: the question
# whether to run in a window, a box SDL draws in a child process of the
# show.
#
# usage: fault_signals.sh [PHASE...] (all phases when none is named); needs
# WIREFOLK, PROBE, HOLD_SHIM
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
[[ -f ${HOLD_SHIM-} ]] || fail "HOLD_SHIM names no shim"
HOLD_SHIM=$(realpath "$HOLD_SHIM")


# A failed run leaves neither the show nor its box behind.
real_pid=""
helpers=""
trap '[[ -n $real_pid ]] && kill -9 $real_pid $helpers 2>/dev/null; cleanup' EXIT

# start_signalled_show: the show with the silent clock (its music time is
# the wall time), under a small watcher that tells how it ended: a shell
# reports 128 + N both for a process killed by signal N and for one that
# exited with that code, and only the second has shut down in order. The
# watcher's pid is show_pid (wait_exit waits for it), the show's is
# real_pid. SIGINT is set to its default for the show: a script's
# background job would otherwise start with it ignored, and the show keeps
# an ignored signal ignored. With "hold", the show waits at its start-up
# hold (see hold_startup_shim.c) until $work/hold/release appears.
start_signalled_show() {
  rm -f "$work/show.pid" "$work/show.end"
  rm -rf "$work/hold"
  mkdir "$work/hold"
  local preload=""
  [[ ${1-} == hold ]] && preload=$HOLD_SHIM
  LD_PRELOAD=$preload WIREFOLK_HOLD_DIR=$work/hold SDL_AUDIODRIVER=no-such-device python3 -c '
import os, signal, subprocess, sys
show = subprocess.Popen([sys.argv[1]], stdout=open(sys.argv[2], "w"), stderr=subprocess.STDOUT,
                        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
open(sys.argv[3] + ".tmp", "w").write(str(show.pid))
os.rename(sys.argv[3] + ".tmp", sys.argv[3])
code = show.wait()
open(sys.argv[4], "w").write(f"killed by signal {-code}" if code < 0 else f"exit {code}")
' "$WIREFOLK" "$work/show.log" "$work/show.pid" "$work/show.end" &
  show_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/show.pid ]] && break
    sleep 0.05
  done
  real_pid=$(cat "$work/show.pid") || fail "the show did not start"
}

lit_pixels() { "$PROBE" lit Wirefolk 2>/dev/null || echo 0; }

# reach PHASE: brings the running show into that phase.
reach() {
  case $1 in
    start)
      local waited
      for waited in $(seq 400); do
        [[ -e $work/hold/held ]] && break
        sleep 0.05
      done
      [[ -e $work/hold/held ]] || fail "start: the show never reached its start-up hold"
      wait_window Wirefolk 20
      local lit
      lit=$(lit_pixels)
      ((lit < 500)) || fail "start: the show drew ($lit lit pixels) before it could be stopped while loading"
      ;;
    playing)
      wait_window Wirefolk 20
      wait_drawing Wirefolk 20
      ;;
    paused)
      wait_window Wirefolk 20
      wait_drawing Wirefolk 20
      focus Wirefolk
      press space
      sleep 0.4
      # Paused music moves nothing on and nothing is drawn.
      local lit
      lit=$(lit_pixels)
      ((lit < 100)) || fail "paused: Space did not pause the show ($lit lit pixels)"
      ;;
    minimised)
      wait_window Wirefolk 20
      wait_drawing Wirefolk 20
      # Without a window manager the window is unmapped directly, which is
      # what a window manager does on minimising.
      local id
      id=$("$PROBE" find Wirefolk)
      xdotool windowunmap --sync "$id"
      "$PROBE" find Wirefolk >/dev/null 2>&1 && fail "minimised: the window is still mapped"
      sleep 0.3
      ;;
    finale)
      wait_window Wirefolk 20
      wait_drawing Wirefolk 20
      focus Wirefolk
      press F10  # to scene 37; the finale follows 5.83 s later and lasts 1.67 s
      local seeked
      seeked=$(now_ms)
      while (($(now_ms) - seeked < 6600)); do
        kill -0 "$real_pid" 2>/dev/null || fail "finale: the show ended before the finale"
        sleep 0.05
      done
      ;;
    question)
      wait_window "Orvo GL" 20
      ;;
  esac
}

# run SIGNAL PHASE: one show, signalled in that phase.
run() {
  local signal=$1 phase=$2 number expected sent taken
  number=$(kill -l "$signal")
  expected=$((128 + number))
  if [[ $phase == start ]]; then start_signalled_show hold; else start_signalled_show; fi
  reach "$phase"
  kill -0 "$real_pid" 2>/dev/null || fail "$signal $phase: the show ended before the signal"
  helpers=$(pgrep -P "$real_pid" || true)
  if [[ $phase == question ]]; then
    # The box's own process must be there, or this run proves nothing.
    [[ -n $helpers ]] || fail "$signal $phase: no helper process draws the question"
  fi
  sent=$(now_ms)
  kill -s "$signal" "$real_pid"
  touch "$work/hold/release"
  wait_exit 5
  taken=$(($(now_ms) - sent))
  local ending
  ending=$(cat "$work/show.end")
  [[ $ending == "exit $expected" ]] || fail "$signal $phase: $ending, wanted exit $expected ($(tail -n 3 "$work/show.log"))"
  local pid
  for pid in $helpers; do
    kill -0 "$pid" 2>/dev/null && fail "$signal $phase: helper process $pid is left running"
  done
  for title in Wirefolk "Orvo GL" ERROR; do
    "$PROBE" find "$title" >/dev/null 2>&1 && fail "$signal $phase: window '$title' is left on the screen"
  done
  [[ $(screen_size) == "$size_before" ]] || fail "$signal $phase: the display mode was not given back"
  real_pid=""
  helpers=""
  printf '%-5s %-10s %s after %4d ms\n' "$signal" "$phase" "$ending" "$taken"
}

screen_size() { xdotool getdisplaygeometry; }

signals=(INT TERM HUP)
phases=("$@")
((${#phases[@]})) || phases=(start playing paused minimised finale question)
for phase in "${phases[@]}"; do
  [[ " start playing paused minimised finale question " == *" $phase "* ]] || fail "no phase '$phase'"
done
with_mode=()
for phase in "${phases[@]}"; do [[ $phase == question ]] || with_mode+=("$phase"); done

if ((${#with_mode[@]})); then
  start_xvfb 1024x600x24
  size_before=$(screen_size)
  for phase in "${with_mode[@]}"; do
    for signal in "${signals[@]}"; do run "$signal" "$phase"; done
  done
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
fi

if [[ " ${phases[*]} " == *" question "* ]]; then
  # No 1024 x 600 mode here: the show asks first.
  start_xvfb 1280x720x24
  size_before=$(screen_size)
  for signal in "${signals[@]}"; do run "$signal" question; done
fi
echo "PASS: every stop signal ended the show in order (${phases[*]}) with 128 + its number"
