#!/usr/bin/env bash
# The demo: builds the deliverables, then opens both access libraries through the core on fresh
# embedded servers and runs a round trip on each, and runs the installer on a sample server root.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

bash scripts/setup.sh
cmake -S "$top" -B "$top/build-demo" -DCMAKE_BUILD_TYPE=Release -DSSJSDB_TESTS=OFF -DSSJSDB_BENCH=OFF >/dev/null
cmake --build "$top/build-demo" -j "$(nproc)" >/dev/null

ran=0
if [ -x "$top/build-demo/examples/ssjsdb-demo" ]; then
  "$top/build-demo/examples/ssjsdb-demo" "$top/build-demo"
  ran=1
fi
if [ -x "$top/build-demo/install/ssjsdb-install" ]; then
  bash "$top/examples/install-demo.sh" "$top/build-demo/install/ssjsdb-install"
  ran=1
fi
[ $ran = 1 ] || echo "nothing to demonstrate yet: the deliverables are not built in this tree"
