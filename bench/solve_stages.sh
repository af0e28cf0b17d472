#!/usr/bin/env bash
# States searched and CPU seconds per stage for `--solve`, one stage per process so that each
# figure is that stage's own (user + system time of its process). Builds in Release like
# bench/run.sh (BUILD_DIR, default build-release). STAGES="3 7 9" limits the run; STATE_LIMIT
# passes --state-limit. Prints one row per stage and the total.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
jobs=${JOBS:-$(nproc)}
stages=${STAGES:-$(seq 1 24)}
limit=${STATE_LIMIT:-200000}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$jobs" --target puzzlebox > /dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %8s %8s  %s\n' stage states cpu-s result
total=0
for n in $stages; do
  /usr/bin/time -f '%U %S' -o "$out/time" "$build/puzzlebox" --solve "Stage$n" --state-limit "$limit" \
    > "$out/line" 2>&1 || true
  cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$out/time")
  states=$(grep -o '[0-9]* states' "$out/line" | head -1 | cut -d' ' -f1)
  result=$(head -1 "$out/line" | sed -e 's/^[^:]*: //' -e 's/; [0-9]* states.*//' | cut -c1-70)
  printf '%-8s %8s %8s  %s\n' "Stage$n" "${states:--}" "$cpu" "$result"
  total=$(awk "BEGIN { printf \"%.2f\", $total + $cpu }")
done
printf '%-8s %8s %8s\n' total '' "$total"
