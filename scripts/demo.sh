#!/usr/bin/env bash
# The main job: builds Velmora.exe, lays out a sample installation around it
# with a sample engine, runs "Velmora.exe --play" under Wine and shows the run
# log, which holds what the engine received.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"

cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
build="$root/build/windows"

install="$root/build/sample-install"
rm -rf "$install"
bash scripts/make-sample-game.sh "$install"
mkdir -p "$install/user"
cp "$build/Velmora.exe" "$install/"
cp "$root/sample/olm.ini" "$install/olm.ini"
cp "$root"/gui/olm_*.py "$root"/gui/olm_*.pyw "$install/"
# The settings windows' rulebook, which the Python window loads from beside its scripts.
cp "$build/olm_rules.dll" "$install/"

export WINEPREFIX="$root/build/wine-demo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "preparing a Wine prefix in $WINEPREFIX (once)..."
  # A fresh prefix now and then fails to boot; a second try works.
  for attempt in 1 2 3; do
    timeout 300 wineboot -i >/dev/null 2>&1 && break
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    [ "$attempt" -lt 3 ] || { echo "Wine could not prepare $WINEPREFIX" >&2; exit 1; }
  done
fi

echo "installation: $install"
echo "settings file:"
sed 's/^/    /' "$install/olm.ini"
echo
echo "running: Velmora.exe --play"
set +e
(cd "$install" && timeout 120 wine ./Velmora.exe --play </dev/null >/dev/null 2>&1)
code=$?
set -e
wineserver -k >/dev/null 2>&1 || true
echo "exit code: $code"
echo
echo "run log ($install/game_last_run.log): what the engine received"
sed 's/^/    /' "$install/game_last_run.log"
exit "$code"
