#!/usr/bin/env bash
# Renders every scene in each language into a folder (default: build/screenshots/<lang>/<Scene>.png),
# so that anyone can look at the whole game at once.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
exe=build/puzzlebox
# The ending marks the game as finished, so it goes last: the other screens show a player on the way.
scenes=$(ls content/scenes/*.json | xargs -n1 basename | sed "s/\.json$//" | grep -v "^Ending$" | sort -V; echo Ending)
for lang in ja zh-TW en; do
  case $lang in ja) code=-1 ;; zh-TW) code=1 ;; en) code=2 ;; esac
  mkdir -p "$out/$lang"
  script=$(mktemp --suffix=.json)
  {
    echo "{\"about\": \"screenshots\", \"scene\": \"Title\", \"lang\": \"$lang\", \"ads\": \"no-fill\","
    echo " \"save\": {\"language\": $code, \"tutorial\": 0, \"op\": 0},"
    echo " \"steps\": [{\"frames\": 2}"
    for s in $scenes; do
      echo ", {\"load_scene\": \"$s\"}, {\"wait\": 1.5}, {\"screenshot\": \"$out/$lang/$s.png\"}"
    done
    echo "]}"
  } > "$script"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" --headless --script "$script" || { rm -f "$script"; exit 1; }
  rm -f "$script"
  echo "screenshots: $out/$lang ($(ls "$out/$lang" | wc -l) scenes)"
done
