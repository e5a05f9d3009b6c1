#!/usr/bin/env bash
# Builds and runs every test: first in the ordinary configuration (with the benchmarks built),
# then each fuzz target briefly under libFuzzer, the threading suites under ThreadSanitizer, and
# last every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Warnings are errors in every configuration. Build folders: build/, build-fuzz/, build-tsan/,
# build-asan/ beside this script's project folder.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
jobs=$(nproc)
fuzz_seconds=${SSJSDB_FUZZ_SECONDS:-5}

bash scripts/setup.sh

configure_build_test() {
  local dir=$1; shift
  local label=$1; shift
  echo "== $dir: configure and build"
  cmake -S "$top" -B "$top/$dir" -DSSJSDB_WERROR=ON "$@" >/dev/null
  cmake --build "$top/$dir" -j "$jobs"
  echo "== $dir: tests ($SECONDS s so far)"
  (cd "$top/$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 ${label:+-L "$label"})
}

configure_build_test build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== build-fuzz: libFuzzer with ASan and UBSan, ${fuzz_seconds}s per target"
cmake -S "$top" -B "$top/build-fuzz" -DSSJSDB_WERROR=ON -DSSJSDB_FUZZ=ON -DSSJSDB_SANITIZE=ON -DSSJSDB_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSSJSDB_COMPONENTS="nls install ctlib oci7" >/dev/null
cmake --build "$top/build-fuzz" -j "$jobs"
while IFS='|' read -r binary corpus; do
  [ -n "$binary" ] || continue
  work=$(mktemp -d)
  echo "-- $(basename "$binary")"
  "$binary" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" ${corpus:+"$corpus"} 2>&1 | tail -n 2
  rm -rf "$work"
done < "$top/build-fuzz/fuzzers.txt"

configure_build_test build-tsan threads -DSSJSDB_TSAN=ON -DSSJSDB_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure_build_test build-asan "" -DSSJSDB_SANITIZE=ON -DSSJSDB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== all configurations passed in $SECONDS s"
