#!/usr/bin/env bash
# A viewer's own show, made the way the README tells: a real video file
# (H.264 in MP4, encoded by ffmpeg from a moving Game of Life drawn in one
# colour) is traced into scene 17 of a copy of the show's data, every file
# of the folder passes `check`, a build of its own embeds the folder through
# -DWIREFOLK_SHOW_DATA, and that build's show, sent to scene 17 with F5,
# draws lines in the video's colour, not in the colour of the scene it
# replaced.
#
# usage: own_show_from_video.sh; needs WIREFOLK_FORGE, PROBE, SHOW_DATA (the
# data the test build embeds) and SOURCE_DIR (the source tree)
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WIREFOLK=unset
source "$here/lib.sh"
source "$here/fault_lib.sh"
need_show_data
command -v cmake >/dev/null || { echo "skip: cmake not installed"; exit 77; }

scene=17  # F5 seeks to it: F1..F9 go to scenes 1, 5, 9, ... 33
scene_index=$((scene - 1))

# The video's colour: the hue opposite to the replaced scene's mean colour,
# so that the screen tells the two apart.
"$WIREFOLK_FORGE" info --json "$SHOW_DATA/IDR_SCEN${scene}COLOR" >"$work/colours.json" ||
  fail "the forge refuses the colour list: $(head -c 300 "$work/colours.json")"
colour=$(python3 - "$work/colours.json" <<'PY'
import colorsys, json, math, sys
rgbs = [tuple(c) for c in json.load(open(sys.argv[1]))[0]["colours"]]
x = sum(math.cos(2 * math.pi * colorsys.rgb_to_hls(*c)[0]) for c in rgbs)
y = sum(math.sin(2 * math.pi * colorsys.rgb_to_hls(*c)[0]) for c in rgbs)
hue = (math.atan2(y, x) / (2 * math.pi) + 0.5) % 1.0
print("".join(f"{round(255 * v):02X}" for v in colorsys.hls_to_rgb(hue, 0.5, 1.0)))
PY
)
encoder=libx264
ffmpeg -hide_banner -encoders 2>/dev/null | grep -q " libx264 " || encoder=mpeg4
ffmpeg -loglevel error -f lavfi \
  -i "life=size=160x90:rate=25:ratio=0.3:seed=7:mold=0:life_color=#$colour:death_color=black" \
  -t 6 -vf "scale=640:360:flags=neighbor,format=yuv420p" -c:v "$encoder" -y "$work/clip.mp4" </dev/null ||
  fail "ffmpeg could not make the test video"

own=$work/own-show
cp -r "$SHOW_DATA" "$own"
"$WIREFOLK_FORGE" trace --scene "$scene" --out "$own" "$work/clip.mp4" >"$work/trace.log" 2>&1 ||
  fail "trace failed: $(tail -n 3 "$work/trace.log")"
for name in KANTSMART COLOR; do
  cmp -s "$own/IDR_SCEN$scene$name" "$SHOW_DATA/IDR_SCEN$scene$name" && fail "trace left IDR_SCEN$scene$name as it was"
done
"$WIREFOLK_FORGE" check "$own"/* >"$work/check.log" 2>&1 || fail "check refuses what trace wrote: $(cat "$work/check.log")"

echo "building a show that embeds $own"
cmake -S "$SOURCE_DIR" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DWIREFOLK_TESTS=OFF -DWIREFOLK_BENCH=OFF \
  -DWIREFOLK_SHOW_DATA="$own" >"$work/configure.log" 2>&1 || fail "configure: $(tail -n 5 "$work/configure.log")"
cmake --build "$work/build" --target wirefolk -j"$(nproc)" >"$work/build.log" 2>&1 ||
  fail "build: $(tail -n 10 "$work/build.log")"
WIREFOLK=$work/build/wirefolk
python3 - "$WIREFOLK" "$own/IDR_SCEN${scene}KANTSMART" <<'PY' || fail "the built show does not hold the traced scene"
import sys
sys.exit(0 if open(sys.argv[2], "rb").read() in open(sys.argv[1], "rb").read() else 1)
PY

start_private_x
start_silent_show
wait_window Wirefolk 20
sleep 1
focus Wirefolk
press F5
seeked=$(now_ms)
sleep 1
shot "$work/scene.raw"
start=$(scene_start "$scene_index")
lo=$(python3 -c "print($start - 0.1)")
hi=$(python3 -c "print($start + $(elapsed_since "$seeked") + 0.1)")
SHOW_DATA=$own check_scene "$work/scene.raw" "$lo" "$hi"
# The check has teeth: the replaced scene's own colour does not pass.
if scene_matches "$work/scene.raw" "$lo" "$hi"; then
  fail "the screen would pass as the replaced scene as well; the check cannot tell them apart"
fi
press Escape
wait_exit 5
((exit_code == 0)) || fail "exit code $exit_code after Esc"
echo "PASS: a video traced into scene $scene plays in a show built with it"
