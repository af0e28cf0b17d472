#!/usr/bin/env bash
# Makes the static web folder from the WebAssembly build and the content:
#   tools/web/package.sh WASM_BUILD_DIR GENERATED_DIR OUT_DIR
# GENERATED_DIR is the native build's gen-content (OGG sounds, subset fonts). The folder holds the
# page, the program, one data file (content without walkthroughs, and the sounds), each typeface as
# its own file (fetched when its language is first shown), the game's own pages, a manifest, icons
# and a service worker. Prints each file's size as a static host would send it (gzip).
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
wasm_build=$1 gen=$2 out=$3
page="$src/tools/web/page"
export NODE_PATH=/usr/share/nodejs

work="$(mktemp -d "${TMPDIR:-/tmp}/pb-web-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out/icons" "$out/fonts/gen" "$work/content" "$work/gen"

# The data file: content without walkthroughs or pages, and the generated files without the
# typefaces; a sound that exists as OGG ships only as OGG.
(cd "$src/content" && tar cf - --exclude=./walkthroughs --exclude=./pages .) | tar xf - -C "$work/content"
(cd "$gen" && tar cf - --exclude='./fonts/gen/*.otf' --exclude='./fonts/gen/*.ttf' .) | tar xf - -C "$work/gen"
find "$work/content" "$work/gen" -name '*.wav' | while read -r wav; do
  if [[ -f "${wav%.wav}.ogg" ]]; then rm "$wav"; fi
done
python3 /usr/share/emscripten/tools/file_packager.py "$out/puzzlebox.data" \
  --preload "$work/content@/content" "$work/gen@/gen" --js-output="$out/puzzlebox-data.js" >/dev/null 2>&1

cp "$wasm_build/puzzlebox.js" "$wasm_build/puzzlebox.wasm" "$out/"
cp "$page/index.html" "$page/manifest.webmanifest" "$out/"
[[ -d "$src/content/pages" ]] && cp -r "$src/content/pages" "$out/pages"
# The icon: a box in the game's warm palette, drawn at 512 and scaled (ImageMagick's own drawing,
# no SVG delegate needed).
/usr/bin/convert -size 512x512 xc:'#fae3bd' \
  -fill '#e9a85b' -draw 'polygon 256,96 416,176 256,256 96,176' \
  -fill '#c9783a' -draw 'polygon 96,176 256,256 256,432 96,352' \
  -fill '#a45a2a' -draw 'polygon 416,176 256,256 256,432 416,352' \
  -fill '#fae3bd' -draw 'circle 336,300 336,336' -fill '#a45a2a' -draw 'circle 336,300 336,318' \
  "$out/icons/icon-512.png"
/usr/bin/convert "$out/icons/icon-512.png" -resize 192x192 "$out/icons/icon-192.png"

# Typefaces, and which languages draw with each (another face is one more file and one more rule).
fonts_json="["
for font in "$gen"/fonts/gen/*.otf "$gen"/fonts/gen/*.ttf; do
  [[ -f "$font" ]] || continue
  name="$(basename "$font")"
  case "$name" in
    ui-zh-hant*) languages='["zh"]' ;;
    ui-ja*) languages='["ja", "en"]' ;;
    *) languages='["ja", "zh", "en"]' ;;
  esac
  cp "$font" "$out/fonts/gen/$name"
  [[ "$fonts_json" == "[" ]] || fonts_json+=","
  fonts_json+=$'\n'"  {\"file\": \"fonts/gen/$name\", \"languages\": $languages}"
done
printf '%s\n]\n' "$fonts_json" >"$out/fonts.json"

# The service worker caches everything but the typefaces at install, under a name of this build.
build=$(python3 - "$out" "$page/sw.js" <<'PY'
import hashlib, json, pathlib, sys
out, template = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
files = sorted(str(p.relative_to(out)) for p in out.rglob('*')
               if p.is_file() and p.name != 'sw.js' and not str(p.relative_to(out)).startswith('fonts/gen/'))
digest = hashlib.sha256()
for f in files:
    digest.update(f.encode() + b'\0' + (out / f).read_bytes())
build = digest.hexdigest()[:12]
text = template.read_text().replace('@BUILD@', build).replace('@FILES@', json.dumps(['./'] + files, indent=2))
(out / 'sw.js').write_text(text)
print(build)
PY
)

echo "web build in $out (build $build); sizes as served with gzip:"
total=0
while read -r f; do
  raw=$(stat -c %s "$out/$f")
  gz=$(gzip -9 -c "$out/$f" | wc -c)
  printf '  %-36s %9d bytes  %9d gzipped\n' "$f" "$raw" "$gz"
done < <(cd "$out" && find . -type f | sed 's|^\./||' | sort)
