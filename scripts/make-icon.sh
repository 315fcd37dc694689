#!/usr/bin/env bash
# Renders src/resources/velmora.svg into src/resources/velmora.ico: seven sizes,
# each entry a 32-bit RGBA PNG. The result is committed, so a Windows build
# needs none of these tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/packages.sh"
ensure_packages librsvg2-bin icoutils

svg="$root/src/resources/velmora.svg"
out="${1:-$root/src/resources/velmora.ico}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

raw=()
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$work/$size.png"
  raw+=("--raw=$work/$size.png")
done
icotool --create --output "$out" "${raw[@]}"
echo "wrote $out"
