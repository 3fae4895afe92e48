#!/usr/bin/env bash
# On a full HD screen (no 1024 x 600 mode, so the show asks and is told
# Yes): Alt+Enter makes the window a borderless window over the whole
# screen whose picture is scaled to 1843 x 1080 in the middle, black bars
# left and right; Alt+Enter again gives the window back; a resized window
# rescales the picture, bars above and below. F1 puts the title on screen,
# which spans most of the picture's width, to measure the picture by.
source "$(dirname "$0")/lib.sh"

start_xvfb 1920x1080x24
start_show
wait_window "Orvo GL" 30
focus "Orvo GL"
press Return
wait_window Wirefolk 30
wait_drawing Wirefolk 30
focus Wirefolk

# wait_geometry "X Y W H": until the show window's client area is that.
wait_geometry() {
  local now=""
  for _ in $(seq 100); do
    now=$("$PROBE" geometry Wirefolk 2>/dev/null || true)
    [[ "$now" == "$1" ]] && return 0
    sleep 0.05
  done
  fail "the window is at '$now', not '$1'"
}

# wait_redrawn LEFT RIGHT: until the show has presented a frame whose lit
# pixels reach past LEFT and stay left of RIGHT, so that it draws at its new
# size before a key is pressed (the first frames at a new size can be slow
# enough that a short key press comes and goes between two of them).
wait_redrawn() {
  local count left top right bottom
  for _ in $(seq 100); do
    read -r count left top right bottom < <("$PROBE" litbox Wirefolk)
    ((count > 0 && right > $1 && right < $2)) && return 0
    sleep 0.05
  done
  fail "the show did not draw at its new size (lit up to x $right)"
}

# title_look: "count left top right bottom" of the lit pixels of the title,
# joined over up to three looks in its first 1.3 s after F1 (the title lasts
# 1.67 s), so that a letter still rising in one of them does not count. A
# look that ends 1.6 s or more after F1 is dropped: on a large screen that
# the show keeps busy, reading the screen can take long enough to catch the
# scene after the title.
title_look() {
  # Held for a while: a press and release that reach the show together
  # would be taken in two passes without a frame between them.
  xdotool keydown F1
  sleep 0.1
  xdotool keyup F1
  local released total=0 l=99999 t=99999 r=-1 b=-1 count left top right bottom
  released=$(now_ms)
  for _ in 1 2 3; do
    sleep 0.2
    (($(now_ms) - released < 1300)) || break
    read -r count left top right bottom < <("$PROBE" litbox Wirefolk)
    (($(now_ms) - released < 1600)) || break
    ((count > 0)) || continue
    total=$((total + count))
    ((left < l)) && l=$left
    ((top < t)) && t=$top
    ((right > r)) && r=$right
    ((bottom > b)) && b=$bottom
  done
  echo "$total $l $t $r $b"
}

# The widest of three such looks at the title: a machine busy enough to draw
# only a frame or two at full HD in the title's short life may show only its
# first letters in one of them.
title_box() {
  local best="0 0 0 -1 0" count left top right bottom
  for _ in 1 2 3; do
    read -r count left top right bottom < <(title_look)
    local wide=$((right - left)) best_wide
    best_wide=$(awk '{print $4 - $2}' <<<"$best")
    ((count > 0 && wide > best_wide)) && best="$count $left $top $right $bottom"
  done
  echo "$best"
}

# expect_picture LEFT TOP RIGHT BOTTOM MIN_WIDTH: the lit pixels of the title
# lie inside the picture's area (edges included), centred in it, and span
# at least MIN_WIDTH pixels, which only a scaled picture can; the title keeps
# the shape it has unscaled, so the picture is not stretched: its width
# against the height from the picture's top to the letters' baseline,
# within 3 % (the letters rise as they are written on, so their own top
# moves from look to look while their baseline does not).
shape=""
expect_picture() {
  local count left top right bottom
  read -r count left top right bottom < <(title_box)
  ((count > 500)) || fail "only $count lit pixels"
  ((left >= $1 && top >= $2 && right <= $3 && bottom <= $4)) ||
    fail "lines at $left,$top..$right,$bottom, outside the picture $1,$2..$3,$4"
  local middle=$(((left + right) / 2)) centre=$((($1 + $3) / 2))
  ((middle > centre - 40 && middle < centre + 40)) ||
    fail "the title is centred at x $middle, the picture at $centre"
  ((right - left >= $5)) || fail "the title spans $((right - left)) pixels, less than $5"
  local now=$((1000 * (right - left) / (bottom - $2)))
  [[ -n "$shape" ]] || shape=$now
  ((now * 100 > shape * 97 && now * 100 < shape * 103)) ||
    fail "the title at $left,$top..$right,$bottom: width / depth to the baseline $now / 1000, unscaled $shape / 1000: the picture is stretched"
  echo "picture $1,$2..$3,$4: title at $left,$top..$right,$bottom"
}

read -r x y width height < <("$PROBE" geometry Wirefolk)
[[ "$width x $height" == "1024 x 600" ]] || fail "windowed client area is $width x $height"
# Unscaled, the title spans about 650 of the window's 1024 pixels.
expect_picture 0 0 1023 599 600

press alt+Return
wait_geometry "0 0 1920 1080"
wait_redrawn 1100 1920
# 1024 x 600 scaled by 1.8: 1843 x 1080 from x 38.
expect_picture 38 0 1880 1079 1100

press alt+Return
wait_geometry "$x $y 1024 600"
wait_redrawn 0 1024
expect_picture 0 0 1023 599 600

xdotool windowsize --sync "$("$PROBE" find Wirefolk)" 800 800
read -r _ _ width height < <("$PROBE" geometry Wirefolk)
[[ "$width x $height" == "800 x 800" ]] || fail "the resized window is $width x $height"
# 1024 x 600 scaled by 0.78: 800 x 469 from y 165.
expect_picture 0 165 799 633 480

press Escape
wait_exit 5; code=$exit_code
[[ "$code" == 0 ]] || fail "exit code $code after Esc"
echo "pass: Alt+Enter covers the screen with the scaled picture and gives the window back; a resized window rescales"
