#!/usr/bin/env bash
# Runs the installer on a sample server root made in a fresh temporary folder, twice (the second
# run finds the component installed), and shows what it wrote; then takes the configuration
# files of an instance on that root through a backup cycle with ssjsdb-backup-demo.
# Usage: bash examples/install-demo.sh <path to ssjsdb-install> [<path to ssjsdb-backup-demo>]
# (the backup demo is looked for in the build tree's examples/ folder when not given).
set -euo pipefail

installer=${1:?usage: install-demo.sh <path to ssjsdb-install> [<path to ssjsdb-backup-demo>]}
installer=$(cd "$(dirname "$installer")" && pwd)/$(basename "$installer")
backups=${2:-$(dirname "$installer")/../examples/ssjsdb-backup-demo}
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

[ -x "$backups" ] || exit 0
echo
echo "== configuration backups of the instance acme"
instance="$root/https-acme"
mkdir -p "$instance/conf_bk" "$instance/config"
printf 'ServerName acme.example.com\nPort 80\n' > "$instance/conf_bk/tavrin.conf"
printf '<Object name=default>\n</Object>\n' > "$instance/conf_bk/obj.conf"
: > "$instance/conf_bk/backups.conf"

backup() {
  echo "\$ ssjsdb-backup-demo <root> acme $*"
  "$backups" "$root" acme "$@"
}
list() {
  show "https-acme/conf_bk/backups.conf" "$instance/conf_bk/backups.conf"
  echo "--- https-acme/conf_bk: $(cd "$instance/conf_bk" && ls | tr '\n' ' ')"
}

backup add https-acme/conf_bk/tavrin.conf https-acme/config/tavrin.conf
backup add https-acme/conf_bk/obj.conf https-acme/config/obj.conf
list
echo
echo "== the port changes twice, each change backed up"
sed -i 's/^Port .*/Port 81/' "$instance/conf_bk/tavrin.conf"
backup backup "port 81"
sed -i 's/^Port .*/Port 82/' "$instance/conf_bk/tavrin.conf"
backup backup "port 82"
list
echo
echo "== at most two tags: the older ones go, with the copies only they name"
backup expire 2
list
echo
echo "== tavrin.conf back to version 2, then committed to its live place"
backup restore tavrin.conf 2
backup commit
show "https-acme/config/tavrin.conf" "$instance/config/tavrin.conf"
