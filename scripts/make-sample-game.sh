#!/usr/bin/env bash
# Lays out the sample game: the folder a packager hands to VELMORA_GAME_DIR, with
# a sample engine of ours as bin\olm_engine.exe (it prints what it received), the
# boot image and the application root folder.
#
#   bash scripts/make-sample-game.sh [FOLDER]    (default build/sample-game)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$root/build/sample-game}
engine="$root/build/windows/tests/probes/sample_engine.exe"
if [ ! -f "$engine" ]; then
  source "$root/scripts/lib/packages.sh"
  ensure_packages "${BUILD_PACKAGES[@]}"
  (cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows --target sample_engine >/dev/null)
fi
mkdir -p "$dest/bin" "$dest/out/olm_test" "$dest/WKZD58301"
cp "$engine" "$dest/bin/olm_engine.exe"
printf 'sample boot image\n' >"$dest/out/olm_test/boot-linked.bin"
