#!/usr/bin/env bash
# Runs the installer on a sample server root made in a fresh temporary folder, twice (the second
# run finds the component installed), and shows what it wrote.
# Usage: bash examples/install-demo.sh <path to ssjsdb-install>
set -euo pipefail

installer=${1:?usage: install-demo.sh <path to ssjsdb-install>}
installer=$(cd "$(dirname "$installer")" && pwd)/$(basename "$installer")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root="$work/server root"
mkdir -p "$root/setup" "$root/bin/https/bin" "$root/bin/https/perl"
# The server's perl is the system's.
ln -s "$(command -v perl)" "$root/bin/https/perl/perl"
# A stand-in createIndex that shows how it was called.
cat > "$root/bin/https/bin/createIndex" <<'PERL'
print "  createIndex called with ", scalar(@ARGV), " arguments:", join('', map { " [$_]" } @ARGV), "\n";
PERL

cat > "$work/install.inf" <<SCRIPT
# Installation script
ServerRoot = $root
FullMachineName = acme.example.com

[Brevenor]
Components = jre, SSJSDB
SCRIPT

show() {
  echo "--- $1"
  if [ -e "$2" ]; then
    cat "$2"
    # installed.pkg has no line end of its own
    [ -z "$(tail -c1 "$2")" ] || echo
  else
    echo "(none)"
  fi
}

run() {
  echo "\$ ssjsdb-install $*"
  set +e
  "$installer" "$@" 2>"$work/stderr"
  status=$?
  set -e
  echo "standard error:"
  sed 's/^/  /' "$work/stderr"
  # the machine-name text has no line end of its own
  [ -z "$(tail -c1 "$work/stderr")" ] || echo
  echo "exit status: $status"
}

echo "== installation script"
cat "$work/install.inf"
echo
echo "== first run"
run -f "$work/install.inf"
show "setup/installed.pkg" "$root/setup/installed.pkg"
echo
echo "== second run: the component is installed already, createIndex does not run"
run -f "$work/install.inf"
show "setup/install.log" "$root/setup/install.log"
echo
echo "== a script without a machine name"
printf 'ServerRoot = %s\n[Brevenor]\nComponents = ssjsdb\n' "$root" > "$work/broken.inf"
run -f "$work/broken.inf" -l "$work/broken.log"
show "log of that run" "$work/broken.log"
