#!/usr/bin/env bash
# Launch-overhead benchmark of Velmora.exe under Wine against a minimal launcher.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}" python3
cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
exec /usr/bin/python3 tests/bench/launch_overhead.py "$@"
