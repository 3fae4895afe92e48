# Shared steps of the fault runs, on top of lib.sh: screenshots of the
# private X server and a check that a screenshot shows the scene the music
# is in, judged by the colour of its lines.
#
# Why colour: every frame is drawn in one colour, taken from its scene's
# colour list at the row the music position implies, and lightness
# normalisation keeps each colour's hue. So the hue of the lit pixels names
# the scene and the row, whatever the jitter, and can be predicted from the
# show's own data files (SHOW_DATA) and the timetable without asking the
# show anything. The data files are read through `wirefolk-forge info`.
# Usage: source lib.sh, then this; needs SHOW_DATA and WIREFOLK_FORGE in the
# environment.

for tool in Xvfb xdotool ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done

# need_show_data: skip unless SHOW_DATA names the embedded show's data files.
need_show_data() {
  [[ -d ${SHOW_DATA:-} ]] || { echo "skip: SHOW_DATA (the embedded show's data files) not given"; exit 77; }
  [[ -x ${WIREFOLK_FORGE:-} ]] || { echo "skip: WIREFOLK_FORGE (the forge that reads them) not given"; exit 77; }
}

# show_info: the streams and colour lists of SHOW_DATA as the forge reads
# them, once per data folder and run; sets show_info_file.
show_info() {
  show_info_file=$work/show_info_$(printf %s "$SHOW_DATA" | md5sum | cut -c1-12).json
  [[ -s $show_info_file ]] && return 0
  "$WIREFOLK_FORGE" info --json "$SHOW_DATA"/IDR_SCEN*KANTSMART "$SHOW_DATA"/IDR_SCEN*COLOR \
    >"$show_info_file" || fail "the forge refuses the show's data: $(head -c 300 "$show_info_file")"
}

# start_private_x: a private 1024 x 600 X server on a free display number.
start_private_x() { start_xvfb 1024x600x24; }

# shot FILE: the 1024 x 600 screen as raw RGB bytes.
shot() {
  ffmpeg -loglevel error -f x11grab -video_size 1024x600 -i "$DISPLAY+0,0" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 -y "$1" </dev/null || fail "no screenshot"
}

# shot_since T0 FILE: a screenshot, and in shot_lo / shot_hi the bounds of
# the music time it shows when the silent music started within a second of
# T0 (now_ms of the window appearing): the grab itself takes a while.
shot_since() {
  local begin end
  begin=$(now_ms)
  shot "$2"
  end=$(now_ms)
  shot_lo=$(python3 -c "print(($begin - $1) / 1000 - 1.2)")
  shot_hi=$(python3 -c "print(($end - $1) / 1000)")
}

# focus_again ID: keyboard focus to a window that was just mapped again; it
# refuses the focus until the show has taken the map in, so retry a while.
focus_again() {
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.25
  done
  fail "window $1 does not take the focus after being mapped again"
}

# start_silent_show: the real show on a machine without any sound device;
# it plays into its silent output, timed by the monotonic clock.
start_silent_show() {
  SDL_AUDIODRIVER=no-such-device "$WIREFOLK" >"$work/show.log" 2>&1 &
  show_pid=$!
}

# cpu_ticks PID: user + system CPU time of the process so far, in clock ticks
# (100 a second on Linux).
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# screen_size: "WIDTH HEIGHT" of the X screen.
screen_size() {
  xdotool getdisplaygeometry
}

cat >"$work/scene.py" <<'PY'
# scene.py SHOT MUSIC_LO MUSIC_HI: passes (exit 0) when the screenshot's line
# colour is one the show draws while the music is between MUSIC_LO and
# MUSIC_HI seconds; prints what it saw either way.
import colorsys, json, os, sys

BEATS = [4, 2, 2, 3, 3, 3, 3, 3.5, 6, 2.5, 2, 2, 4, 3, 5, 12, 7, 2, 4, 5, 4,
         4, 5.5, 2.5, 6, 16, 3, 3, 4, 3, 3, 4.5, 3.5, 4, 6, 4, 2, 2, 2, 2, 2, 4]
SECONDS_PER_BEAT = 5 / 12
starts = [0.0]
for b in BEATS:
    starts.append(starts[-1] + b * SECONDS_PER_BEAT)
with open(os.environ["SHOW_INFO"]) as f:
    info = {os.path.basename(entry["path"]): entry for entry in json.load(f)}

def drawable_frames(scene):  # stream frames minus one
    return info[f"IDR_SCEN{scene + 1}KANTSMART"]["drawable_frames"]

def palette(scene):
    return [tuple(c) for c in info[f"IDR_SCEN{scene + 1}COLOR"]["colours"]]

def colour_at(t):
    """Line colour at music time t: the scene's row colour, or the last
    scene's last row in the finale."""
    scene = next((s for s in range(42) if starts[s] <= t < starts[s + 1]), 41)
    frames = drawable_frames(scene)
    if t >= starts[42]:
        row = max(frames - 1, 0)
    else:
        row = min(int((t - starts[scene]) / (starts[scene + 1] - starts[scene]) * frames), max(frames - 1, 0))
    p = palette(scene)
    if not p:
        return scene, None
    a, b = p[min(row - 1, len(p) - 1)] if row > 0 else p[0], p[min(row, len(p) - 1)]
    return scene, tuple((x + y) / 2 for x, y in zip(a, b))

def hue_gap(h1, h2):
    d = abs(h1 - h2) % 1.0
    return min(d, 1.0 - d)

shot, lo, hi = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
pixels = open(shot, "rb").read()
bins = [0] * 360
lit = 0
for i in range(0, len(pixels) - 2, 3 * 7):  # every 7th pixel is plenty
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if max(r, g, b) < 60:
        continue
    h, _, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    if s < 0.25:
        continue
    lit += 1
    bins[int(h * 360) % 360] += 1
if lit < 20:
    print(f"FAIL: only {lit} coloured pixels on screen")
    sys.exit(1)
seen = max(range(360), key=lambda k: bins[k]) / 360

expected = {}
steps = 60
for k in range(steps + 1):
    t = lo + (hi - lo) * k / steps
    scene, rgb = colour_at(t)
    if rgb is None or colorsys.rgb_to_hls(*rgb)[2] < 0.25:
        print(f"skip: scene {scene + 1} has a grey colour at {t:.2f} s, hue says nothing")
        sys.exit(77)
    expected.setdefault(scene, []).append(colorsys.rgb_to_hls(*rgb)[0])
best = min((hue_gap(seen, h), s) for s, hues in expected.items() for h in hues)
names = ", ".join(f"scene {s + 1}" for s in sorted(expected))
if best[0] > 0.04:
    print(f"FAIL: line hue {seen:.3f} is not one of {names} at music {lo:.2f}..{hi:.2f} s")
    sys.exit(1)
print(f"hue {seen:.3f} matches scene {best[1] + 1} (music {lo:.2f}..{hi:.2f} s)")
PY

# scene_matches SHOT MUSIC_LO MUSIC_HI: status 0 when the screenshot's line
# hue is that of a scene of SHOW_DATA within that music time, 1 when it is
# not; skips the test (77) where those scenes are grey. For the checks that
# show a check has teeth.
scene_matches() {
  show_info
  local rc=0
  SHOW_INFO=$show_info_file python3 "$work/scene.py" "$@" >/dev/null || rc=$?
  ((rc == 77)) && exit 77
  return "$rc"
}

# check_scene SHOT MUSIC_LO MUSIC_HI
check_scene() {
  show_info
  SHOW_INFO=$show_info_file python3 "$work/scene.py" "$@" || { local rc=$?; [[ $rc == 77 ]] && exit 77; fail "wrong scene on screen"; }
}

# scene_start SCENE (0-based): its start in music seconds.
scene_start() {
  python3 -c "
b=[4,2,2,3,3,3,3,3.5,6,2.5,2,2,4,3,5,12,7,2,4,5,4,4,5.5,2.5,6,16,3,3,4,3,3,4.5,3.5,4,6,4,2,2,2,2,2,4]
print(sum(b[:$1])*5/12)"
}

# elapsed_since MS: seconds since that now_ms value, as a decimal.
elapsed_since() {
  python3 -c "print(($(now_ms) - $1) / 1000)"
}
