#!/usr/bin/env bash
# Runs the installer on a sample server root made in a fresh temporary folder, twice (the second
# run finds the component installed), and shows what it wrote; then lays out the administration
# server and one instance on that root with ssjsdb-instance-demo and shows the files written;
# last it takes the configuration files of another instance through a backup cycle with
# ssjsdb-backup-demo.
# Usage: bash examples/install-demo.sh <path to ssjsdb-install> [<path to ssjsdb-backup-demo>
#        [<path to ssjsdb-instance-demo>]]
# (the two demos are looked for in the build tree's examples/ folder when not given).
set -euo pipefail

installer=${1:?usage: install-demo.sh <path to ssjsdb-install> [<path to ssjsdb-backup-demo> [<path to ssjsdb-instance-demo>]]}
installer=$(cd "$(dirname "$installer")" && pwd)/$(basename "$installer")
backups=${2:-$(dirname "$installer")/../examples/ssjsdb-backup-demo}
instances=${3:-$(dirname "$installer")/../examples/ssjsdb-instance-demo}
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

if [ -x "$instances" ]; then
  echo
  echo "== the administration server and the instance www, laid out by installAdmin and installServer"
  misc="$root/bin/https/install/misc"
  mkdir -p "$misc"
  # A stand-in makeScript: it shows how it was called and writes its target, the last argument.
  cat > "$misc/makeScript" <<'PERL'
print "  makeScript called with ", scalar(@ARGV), " arguments:", join('', map { " [$_]" } @ARGV), "\n";
open(my $out, '>', $ARGV[-1]) or die "cannot write $ARGV[-1]: $!\n";
print $out "#!/bin/sh\n# made from $ARGV[-2]\n";
close($out);
chmod(0755, $ARGV[-1]);
PERL
  # What the server brings for its instances: script templates, rotate, mime.types, the
  # directory-gateway files, certmap.conf and the default pages.
  for name in start stop restart; do echo "# the server's $name template" > "$misc/$name"; done
  printf '#!/bin/sh\n# rotates the logs\n' > "$misc/rotate"
  printf 'type=text/html exts=htm,html\ntype=image/gif exts=gif\n' > "$misc/mime.types"
  for name in gateway.conf gateway-search.conf gateway-entry.conf gateway-templates.conf gateway-locale.conf \
              certmap.conf; do
    echo "# the server's $name" > "$misc/$name"
  done
  printf '# the default pages\nindex.html\n' > "$misc/docs.lst"
  echo '<HTML>Welcome</HTML>' > "$misc/index.html"

  user=$(id -un)
  echo "\$ ssjsdb-instance-demo <root> www.example.com $user admin    (the password on standard input)"
  echo "a demo password" | "$instances" "$root" www.example.com "$user" admin
  echo "--- the files written, with their modes"
  (cd "$root" && find https-admserv https-www httpacl userdb docs startconsole -type f -printf '%m %p\n' | sort)
  show "setup/installed.pkg" "$root/setup/installed.pkg"
  show "startconsole" "$root/startconsole"
  show "https-admserv/config/admpw" "$root/https-admserv/config/admpw"
  show "https-admserv/config/servers.lst" "$root/https-admserv/config/servers.lst"
  show "userdb/dbswitch.conf" "$root/userdb/dbswitch.conf"
  show "https-admserv/config/tavrin.conf" "$root/https-admserv/config/tavrin.conf"
  show "https-www/config/tavrin.conf" "$root/https-www/config/tavrin.conf"
  show "https-www/config/obj.conf" "$root/https-www/config/obj.conf"
  show "httpacl/generated.https-www.acl" "$root/httpacl/generated.https-www.acl"
  show "https-www/conf_bk/backups.conf" "$root/https-www/conf_bk/backups.conf"
fi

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
