#!/usr/bin/env bash
# The monkey over every scene of the content, in one ad mode: PB_MONKEY_TAPS taps each (300).
# Usage: monkey_every_scene.sh PUZZLEBOX CONTENT_DIR AD_MODE
set -uo pipefail
exe=$1 content=$2 mode=$3 taps=${PB_MONKEY_TAPS:-300}
failures=0 scenes=0
for file in "$content"/scenes/*.json; do
  scene=$(basename "$file" .json)
  scenes=$((scenes + 1))
  seed=$((scenes * 7919))
  if ! output=$("$exe" --monkey "$taps" --seed "$seed" --scene "$scene" --ads "$mode" --content "$content" 2>&1); then
    echo "FAILED: --monkey $taps --seed $seed --scene $scene --ads $mode"
    echo "$output" | tail -5
    failures=$((failures + 1))
  fi
done
echo "monkey, ads $mode: $scenes scenes, $((scenes * taps)) taps, $failures failures"
exit $((failures > 0))
