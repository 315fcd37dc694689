#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, from its seed corpus in tests/fuzz/corpus; fails on
# the first finding, whose input lands in build/fuzz/. Longer runs: bash scripts/fuzz.sh 600
# (seconds per target), or name targets: bash scripts/fuzz.sh 600 ini_reader command_line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini_reader command_line engine_command_line app_execution_link file_list report_privacy rulebook pe_image prerequisites patch)

cmake --preset native-asan >/dev/null
cmake --build --preset native-asan --target "${targets[@]/#/fuzz_}"

mkdir -p build/fuzz
for target in "${targets[@]}"; do
  # New inputs go to a folder of this run's; the committed seeds stay as they are.
  work=$(mktemp -d)
  log=build/fuzz/$target.log
  if ! build/native-asan/tests/fuzz/fuzz_$target "$work" "tests/fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/$target-" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target found a fault; its input is in build/fuzz/ (keep it in tests/fuzz/corpus/$target once fixed)" >&2
    rm -rf "$work"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo "?")
  echo "fuzz: $target: $runs runs in ${seconds} s, coverage $coverage, no finding"
  rm -rf "$work"
done
