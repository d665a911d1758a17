#!/usr/bin/env bash
# The host's Debian package nomnik-scores: the service, its template unit, settings, system
# user and examples, built with dpkg-deb from a built tree.
# Usage: make-deb.sh BUILD_DIR VERSION OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd) version=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
work=$(mktemp -d "$build/scores-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
doc=$root/usr/share/doc/nomnik-scores

install -d "$root/DEBIAN" "$root/usr/bin" "$root/lib/systemd/system" "$root/etc/nomnik-scores" \
  "$doc/examples" "$root/usr/share/man/man1"
install -m 755 "$build/nomnik-scores" "$root/usr/bin/nomnik-scores"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/nomnik-scores"
install -m 644 "$source_root/server/deploy/nomnik-scores@.service" "$root/lib/systemd/system/"
install -m 644 "$here/nomnik-scores.conf" "$root/etc/nomnik-scores/"
install -m 644 "$source_root/server/deploy/haproxy.cfg" "$doc/examples/"
install -m 755 "$source_root/server/deploy/setup-postgresql.sh" "$doc/examples/"
install -m 644 "$source_root/packaging/copyright" "$doc/"
sed "s/^nomnik (@PROJECT_VERSION@)/nomnik-scores ($version)/" "$source_root/packaging/changelog.in" | gzip -9n >"$doc/changelog.gz"
sed "s/@PROJECT_VERSION@/$version/" "$here/nomnik-scores.1" | gzip -9n >"$root/usr/share/man/man1/nomnik-scores.1.gz"
install -m 755 "$here/postinst" "$here/prerm" "$here/postrm" "$root/DEBIAN/"
echo /etc/nomnik-scores/nomnik-scores.conf >"$root/DEBIAN/conffiles"

# Depends: the shared libraries the program links (dpkg-shlibdeps reads a source tree's control).
mkdir -p "$work/src/debian"
printf 'Source: nomnik-scores\n\nPackage: nomnik-scores\nArchitecture: amd64\n' >"$work/src/debian/control"
libraries=$(cd "$work/src" && dpkg-shlibdeps -O "$root/usr/bin/nomnik-scores" | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: nomnik-scores
Version: $version
Architecture: amd64
Maintainer: Nomnik developers <nomnik@nomnik.example>
Installed-Size: $size
Depends: adduser, init-system-helpers (>= 1.52), $libraries
Suggests: haproxy, postgresql
Section: net
Priority: optional
Homepage: https://nomnik.example
Description: shared high-score service for the Nomnik game
 nomnik-scores keeps the top ten that every player's Nomnik reads and adds to,
 over HTTP, in a SQLite file or a PostgreSQL database shared by several
 instances. The host hides rows from the table and takes backups from the
 command line. It also serves a game to play in the browser and every
 score's replay, with their files built into the program. A template
 systemd unit runs one instance per port; the examples hold an HAProxy
 configuration and a PostgreSQL set-up script.
CONTROL
(cd "$root" && find . -path ./DEBIAN -prune -o -path ./etc -prune -o -type f -printf '%P\0' | sort -z |
  xargs -0 md5sum >DEBIAN/md5sums)
deb=$out/nomnik-scores_${version}_amd64.deb
fakeroot dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
