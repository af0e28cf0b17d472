#!/usr/bin/env bash
# Makes the shipped package from a finished build: build/package/puzzlebox.tar.gz holding
#   puzzlebox/bin/puzzlebox   the stripped game
#   puzzlebox/content/        the content without walkthroughs, sound recipes or notes, with the
#                             generated sounds (OGG) and fonts put in place under it
#   puzzlebox/play            starts the game on that content (arguments are passed on)
# and prints its size. Usage: tools/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for needed in "$build/puzzlebox" "$build/gen-content/audio/gen" "$build/gen-content/fonts/gen"; do
  [[ -e "$needed" ]] || { echo "package: $needed is missing: build first (make build)" >&2; exit 1; }
done
out="$build/package"
stage="$out/puzzlebox"
rm -rf "$stage" "$out/puzzlebox.tar.gz"
mkdir -p "$stage/bin"
strip -o "$stage/bin/puzzlebox" "$build/puzzlebox"
# Content as the game reads it; what only authors and tests use stays behind.
tar -C content --exclude=./walkthroughs --exclude='./audio/bgm' --exclude='./audio/se' --exclude='*.md' -cf - . |
  tar -C "$stage" --one-top-level=content -xf -
cp -r "$build/gen-content/." "$stage/content/"
cat > "$stage/play" <<'SCRIPT'
#!/bin/sh
here=$(dirname "$0")
exec "$here/bin/puzzlebox" --content "$here/content" "$@"
SCRIPT
chmod +x "$stage/play"
tar -C "$out" --owner=0 --group=0 --numeric-owner -czf "$out/puzzlebox.tar.gz" puzzlebox
bytes=$(stat -c %s "$out/puzzlebox.tar.gz")
unpacked=$(du -sb "$stage" | cut -f1)
echo "package: $out/puzzlebox.tar.gz $bytes bytes ($(awk "BEGIN {printf \"%.1f\", $bytes / 1048576}") MB; unpacked $(awk "BEGIN {printf \"%.1f\", $unpacked / 1048576}") MB)"
