#!/usr/bin/env bash
# The web build's tests (make web-test):
#   tools/web/test.sh WASM_BUILD_DIR GENERATED_DIR WEB_DIR
# 1. every walkthrough under node, by the WebAssembly build of the same program (headless);
# 2. the page in Debian's chromium driven by puppeteer-core (tools/web/test/), at a phone's
#    viewport; its screenshots go to WEB_DIR/../web-screenshots.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
wasm_build="$(cd "$1" && pwd)" gen="$(cd "$2" && pwd)" web="$(cd "$3" && pwd)"
jobs="${JOBS:-$(nproc)}"

echo "walkthroughs under node (WebAssembly build):"
export PB_HOST_CONTENT="$src/content" PB_HOST_GEN="$gen" SDL_AUDIODRIVER=dummy
failed=0
run_one() {
  local name
  name="$(basename "$1")"
  if out=$(node --no-experimental-fetch "$wasm_build/puzzlebox-node.js" --headless --content /content \
             --script "/content/walkthroughs/$name" 2>&1); then
    echo "  ok    $name"
  else
    echo "  FAIL  $name"
    printf '%s\n' "$out" | awk 'length($0) < 400' | sed 's/^/        /' | tail -5
    return 1
  fi
}
export -f run_one
export wasm_build
if ! ls "$src"/content/walkthroughs/*.json | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}; then
  failed=1
fi

echo "the page in chromium:"
(cd "$src/tools/web/test" && npm ci --no-audit --no-fund --silent)
node "$src/tools/web/test/browser_test.js" "$web" "$(dirname "$web")/web-screenshots" || failed=1
exit $failed
