#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window runner need.
# Does nothing (and takes well under a second) when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libvorbis-dev
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-noto-core python3 python3-fonttools vorbis-tools
  xvfb xdotool netpbm
  graphviz
  clang-14 libclang-rt-14-dev  # make sanitize and make fuzz (libFuzzer)
)
# The web build and its browser test (make web, make web-test).
if [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten nodejs chromium vorbis-tools tcl dpkg-dev imagemagick)
  # A node from elsewhere may bring its own npm, which Debian's npm package would conflict with.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# Another installer may hold the lock for a while: wait for it rather than fail.
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
