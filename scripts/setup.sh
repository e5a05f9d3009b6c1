#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the benchmarks and the demo need.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libnspr4-dev libicu-dev libsqlite3-dev libcrypt-dev perl
  clang libclang-rt-14-dev       # libFuzzer runs of the fuzz targets
  libsoci-dev libboost-dev       # the peer library the read benchmark compares with
  locales                        # glibc charmaps, a source of the encoding tables' checks
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
