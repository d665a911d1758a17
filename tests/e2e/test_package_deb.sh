#!/usr/bin/env bash
# The Debian package: lintian finds no errors and no hardening-* tag; its tree, unpacked anywhere with dpkg-deb -x,
# runs like the .run through its launcher, and its game alone finds its files beside itself.
source "$(dirname "$0")/package_lib.sh"

DEB=$(package_file 'nomnik_*_amd64.deb')
TREE=$E2E_TMP/anywhere/tree
mkdir -p "$E2E_TMP/empty" "$TREE"

# lintian takes a while and needs no display: it runs beside the rest and is read at the end.
lintian_report "$DEB" &
LINTIAN_PID=$!

dpkg-deb -x "$DEB" "$TREE"
VERSION=$(dpkg-deb -f "$DEB" Version)
[ "$(cat "$TREE/usr/share/games/nomnik/VERSION")" = "$VERSION" ] || fail "the tree's version differs from $VERSION"
depends=$(dpkg-deb -f "$DEB" Depends)
for library in libsdl2-2.0-0 libsdl2-image libsdl2-mixer libsdl2-ttf libcurl4 fonts-comic-neue; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# The service is the hosts' package's: the game needs no database library.
for library in libsqlite3 libpq libpqxx; do
  [[ $depends != *"$library"* ]] || fail "Depends names $library: $depends"
done
grep -qx 'Categories=Game;ArcadeGame;' "$TREE/usr/share/applications/nomnik.desktop" || fail "desktop entry categories"
for size in 16 22 24 32 48 64 128 256; do
  file "$TREE/usr/share/icons/hicolor/${size}x$size/apps/nomnik.png" | grep -q "PNG image data, $size x $size" ||
    fail "no $size px icon"
done
grep -q '<svg ' "$TREE/usr/share/icons/hicolor/scalable/apps/nomnik.svg" || fail "no scalable icon"
# The metadata, its desktop entry and its icon, as software centres read them.
appstreamcli validate-tree --no-net "$TREE/usr" >"$E2E_TMP/appstream.out" 2>&1 ||
  fail "AppStream: $(cat "$E2E_TMP/appstream.out")"
zcat "$TREE/usr/share/man/man6/nomnik.6.gz" | grep -q 'F11' || fail "the manual page lacks the controls"
# The service is the hosts' package's: the game never starts one.
[ ! -e "$TREE/usr/lib/nomnik/nomnik-scores" ] || fail "the player's package carries nomnik-scores"
[ -f "$TREE/usr/share/doc/nomnik/copyright" ] || fail "no copyright file"

start_xvfb
start_packaged "$E2E_TMP/empty" "$TREE/usr/games/nomnik"
expect_line "   Packaged mode. Base: $DATA"
play_and_exit launcher
expect_line "🔧 Packaged mode. Base path: $DATA"
# The installed programs ran in place: the data folder links to the tree and holds no program.
[ "$DATA/current" -ef "$TREE/usr/share/games/nomnik" ] || fail "current is $(readlink "$DATA/current")"
programs=$(find -L "$DATA" -type f -perm /111)
[ -z "$programs" ] || fail "programs in the data folder: $programs"

# The game itself, started from the tree without its launcher: development mode, with the
# program root found beside the executable instead of the checkout it was built from.
ROOT=$TREE/usr/share/games/nomnik
start_packaged "$E2E_TMP/empty" "$TREE/usr/lib/nomnik/nomnik"
expect_line "   ✅ Нашел в папке проекта: $ROOT/sounds/start_of_game.wav"
play_and_exit direct
expect_line "🔧 Development mode. Base path: $ROOT"
wait "$LINTIAN_PID" || true
no_hardening_tags
if grep -q '^E:' "$E2E_TMP/lintian.out"; then fail "lintian errors: $(grep '^E:' "$E2E_TMP/lintian.out")"; fi
grep -q '^W:' "$E2E_TMP/lintian.out" && sed 's/^/  lintian: /' "$E2E_TMP/lintian.out"
echo "package deb: ok"
