#!/usr/bin/env bash
# Runs every test: the unit tests of the portable core (native), the Windows
# build, the checks of the built executable and its setup, the end-to-end tests of the real
# Velmora.exe and of the setup under Wine, and the tests of the graphical launcher.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}" "${WINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== unit tests (native)"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
ctest --preset native-asan

echo "== fuzzing, ${VELMORA_FUZZ_SECONDS:-20} s a target"
bash scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-20}"

echo "== Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== executable, end-to-end and launcher tests"
# Debian's pytest and PySide2 belong to the system Python.
exec /usr/bin/python3 -m pytest -p no:cacheprovider tests gui/tests "$@"
