#!/usr/bin/env bash
# CPU time of loading a scene whose one prefab use overrides every one of the prefab's N children
# ("with": {"C0": {...}, "C1": {...}, ...}), for a few N. Usage: bench/prefab_overrides.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/scenes" "$dir/prefabs"
cp content/settings.json "$dir/"
printf '%-10s %10s %12s\n' children "scene_KB" "cpu_s"
for n in 2000 8000 32000; do
  python3 - "$dir" "$n" <<'PY'
import json, sys
d, n = sys.argv[1], int(sys.argv[2])
json.dump({"name": "Big", "children": [{"name": "C%d" % i, "components": [{"type": "Image"}]} for i in range(n)]},
          open(d + "/prefabs/big.json", "w"))
json.dump({"objects": [{"prefab": "big", "with": {"C%d" % i: {"Image": {"color": [1, 1, 1, 1]}} for i in range(n)}}]},
          open(d + "/scenes/Big.json", "w"))
PY
  cpu=$( { /usr/bin/time -f "%U %S" "$build/puzzlebox" --headless --content "$dir" --scene Big --frames 1 > /dev/null; } 2>&1 | tail -1)
  printf '%-10s %10s %12s\n' "$n" "$(( $(stat -c %s "$dir/scenes/Big.json") / 1024 ))" "$(awk -v t="$cpu" 'BEGIN { split(t, a, " "); printf "%.2f", a[1] + a[2] }')"
done
