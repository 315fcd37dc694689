#!/usr/bin/env bash
# Benchmark of the settings reader: five lookups in an 8 MB file, five in a
# 30-byte file, and one plain read of the 8 MB file for scale.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native --target ini_reader_bench >/dev/null
exec build/native/tests/bench/ini_reader_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
