#!/usr/bin/env bash
# make bench: builds the game in Release (BUILD_DIR, default build-release) and prints one table:
#   (a) the heaviest stage, a story scene with portraits and the gallery at 1080x1920 on SDL's
#       software renderer: as played (the game's own --frames N in a window, where a frame draws
#       again only what changed), and drawn whole every frame against a bare SDL2 program
#       replaying the same draws and one drawing a kit-style stage, in the same run; the game's
#       start to its first stage frame (--frames 0) against a bare SDL2 program's, both in a window
#   (b) every scene change of the full playthrough in a real window: worst frame, total
#   (c) CPU used by a still title screen in a window
#   (d) peak RSS over the playthrough in the window
#   (e) the size of the package (make package)
# Needs a display for (b) to (d): $DISPLAY, else an Xvfb of its own. Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
jobs=${JOBS:-$(nproc)}
frames=${BENCH_FRAMES:-300}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$jobs" > /dev/null
bench="$build/bench/puzzlebox_scene_bench"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

xvfb_pid=
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
  Xvfb ":$n" -screen 0 1080x1920x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  sleep 1
fi
trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null || true' EXIT
# The window as a software-drawn one: without a GPU, SDL would otherwise go through OpenGL in
# software, which is neither what a phone does nor what the offscreen figures measure.
window_env=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

value() { grep "^$1=" | head -1 | cut -d= -f2; }
ratio() { awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"; }
rows=()
row() { rows+=("$(printf '%-52s %10s %12s %8s' "$1" "$2" "$3" "$4")"); }

game=("$build/puzzlebox" --window 1080x1920)
# (a) the heaviest stage: the one with the dearest steady frame drawn whole.
heaviest= heaviest_ms=0
for scene in $(ls content/scenes | sed -n 's/^\(Stage[0-9]*\)\.json$/\1/p' | sort -V); do
  ms=$("$bench" --scene "$scene" --frames 60 | value mean_ms_per_frame)
  if awk "BEGIN { exit !($ms > $heaviest_ms) }"; then heaviest=$scene heaviest_ms=$ms; fi
done
for scene in "$heaviest" Story Gallery; do
  played=$(env "${window_env[@]}" "${game[@]}" --scene "$scene" --frames "$frames" 2> /dev/null)
  out=$("$bench" --scene "$scene" --frames "$frames" --bare)
  whole=$(value mean_ms_per_frame <<< "$out")
  replay=$(value bare_replay_ms_per_frame <<< "$out")
  kit=$(value bare_kit_ms_per_frame <<< "$out")
  row "(a) $scene as played, ms/frame vs bare kit-style" "$(value mean_ms_per_frame <<< "$played")" "$kit" \
    "$(ratio "$(value mean_ms_per_frame <<< "$played")" "$kit")"
  [[ $scene == "$heaviest" ]] && row "(a) $scene as played, p99 ms/frame" "$(value p99_ms_per_frame <<< "$played")" "" ""
  row "(a) $scene drawn whole, ms/frame vs bare replay" "$whole" "$replay" "$(ratio "$whole" "$replay")"
  row "(a) $scene drawn whole, ms/frame vs bare kit-style" "$whole" "$kit" "$(ratio "$whole" "$kit")"
done
# Start to first frame, from launching the process to its first present: the median of 11 runs
# each, taken in turns (the figures of a loaded machine scatter by tens of ms).
now_ms() { date +%s%3N; }
game_starts=() bare_starts=()
for i in $(seq 11); do
  t=$(now_ms); f=$(env "${window_env[@]}" "${game[@]}" --scene Stage1 --frames 0 2> /dev/null | value first_frame_unix_ms)
  game_starts+=($((f - t)))
  t=$(now_ms); f=$(env "${window_env[@]}" "$bench" --bare-start | value first_frame_unix_ms)
  bare_starts+=($((f - t)))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
game_start=$(median "${game_starts[@]}") bare_start=$(median "${bare_starts[@]}")
row "(a) start to first Stage1 frame, ms" "$game_start" "$bare_start" "$(ratio "$game_start" "$bare_start")"
start=$("$build/bench/puzzlebox_bench" --benchmark_filter=StartToFirstFrame 2>/dev/null | awk '$1 == "StartToFirstFrame" { print $2, $4 }')
row "(a) in-process start to first frame (demo), ms" "$(cut -d' ' -f1 <<< "$start")" "$(cut -d' ' -f2 <<< "$start")" \
  "$(ratio "$(cut -d' ' -f1 <<< "$start")" "$(cut -d' ' -f2 <<< "$start")")"

# (b), (d) the full playthrough in a window.
out=$(env "${window_env[@]}" "$bench" --window --script content/walkthroughs/full_playthrough.json)
row "(b) worst frame at a scene change, ms" "$(value worst_change_frame_ms <<< "$out")" "33" ""
row "(b) playthrough, ms of work ($(value frames <<< "$out") frames at 60/s)" "$(value total_ms <<< "$out")" "" ""
row "(d) peak RSS over the playthrough, MB" "$(value peak_rss_mb <<< "$out")" "100" ""

# (c) a still title screen in a window for 10 seconds: CPU time over wall time.
cpu=$( { env "${window_env[@]}" /usr/bin/time -f "%U %S %e" "$build/puzzlebox" --scene Title --seconds 10 > /dev/null; } 2>&1 | tail -1)
row "(c) idle title screen, % of a core" "$(awk -v t="$cpu" 'BEGIN { split(t, a, " "); printf "%.1f", 100 * (a[1] + a[2]) / a[3] }')" "5" ""

# (e) the package.
size=$(bash tools/package.sh "$build" | sed -n 's/.* \([0-9]*\) bytes.*/\1/p')
row "(e) package .tar.gz, MB" "$(awk "BEGIN { printf \"%.1f\", $size / 1048576 }")" "12" ""

printf '\n%-52s %10s %12s %8s\n' "1080x1920, software renderer" "game" "bare/target" "ratio"
printf '%s\n' "${rows[@]}"
