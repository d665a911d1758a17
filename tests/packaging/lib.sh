# Shared by the launcher's shell tests: a scratch folder, failures counted per case, and fake
# program trees whose game records how it was started instead of opening a window.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d /tmp/nomnik-launcher-test.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
case_name=setup

fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

# An installed tree of one version: lib/nomnik and share/games/nomnik, as the packages lay it.
# The fake game appends one line per start to $GAME_LOG (its arguments each in brackets) and
# leaves its process id in $GAME_LOG.pid.
make_tree() {
  local tree=$1 version=$2
  mkdir -p "$tree/lib/nomnik" "$tree/share/games/nomnik"/{images,sounds,config,levels,logic}
  cp "$source_dir/packaging/nomnik-start.sh" "$source_dir/packaging/data-folder.sh" "$tree/lib/nomnik/"
  echo ../../share/games/nomnik >"$tree/lib/nomnik/nomnik.root"
  cat >"$tree/lib/nomnik/nomnik" <<'GAME'
#!/bin/sh
args=
for arg; do args="$args[$arg]"; done
here=$(dirname "$0")
echo "version=$(cat "$here/$(cat "$here/nomnik.root")/VERSION") unpack=$NOMNIK_UNPACK_DIR cwd=$(pwd) args=$args" >>"$GAME_LOG"
echo $$ >"$GAME_LOG.pid"
GAME
  chmod +x "$tree/lib/nomnik/nomnik"
  echo "$version" >"$tree/share/games/nomnik/VERSION"
  echo "picture $version" >"$tree/share/games/nomnik/images/nomnik-right.png"
  echo "clip $version" >"$tree/share/games/nomnik/sounds/start_of_game.wav"
  echo "fonts $version" >"$tree/share/games/nomnik/config/fonts.conf"
  echo "level $version" >"$tree/share/games/nomnik/logic/field"
  echo "spiral $version" >"$tree/share/games/nomnik/levels/02-spiral"
}

# Ends the test: its status tells whether any case failed.
finish() {
  [ "$failures" = 0 ] || { echo "$1: $failures failures" >&2; exit 1; }
  echo "$1: ok"
}
