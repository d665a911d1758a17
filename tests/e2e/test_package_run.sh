#!/usr/bin/env bash
# The self-unpacking .run, started from an empty folder with a private HOME: it unpacks into
# the player's data folder and runs there in packaged mode; a second start finds its version
# there and starts it at once; the score backup in that folder survives a second start and a
# refresh to a newer version; a truncated .run is refused.
source "$(dirname "$0")/package_lib.sh"
# A blank in the data folder's path, as many players' names have.
export HOME="$E2E_TMP/player home"
DATA=$HOME/.local/share/nomnik
mkdir -p "$HOME"

# How the running game was started: at once, the game being the very process started (the .run
# and the launcher only exec'd), or by makeself, which unpacks into a temporary folder first.
expect_start() {
  local game
  game=$(readlink "/proc/$SESSION_PID/exe")
  case $1 in
  fast)
    [ "$game" = "$(readlink -f "$DATA/versions/$2/nomnik")" ] || fail "not started at once: the first process is $game"
    ! ls -d "$TMPDIR"/selfgz* >/dev/null 2>&1 || fail "makeself unpacked into $TMPDIR"
    ;;
  unpacked) ls -d "$TMPDIR"/selfgz* >/dev/null 2>&1 || fail "makeself unpacked nothing into $TMPDIR" ;;
  esac
}

RUN=$(package_file 'nomnik-*-x86_64.run')
VERSION=$(basename "$RUN" | sed 's/^nomnik-\(.*\)-x86_64\.run$/\1/')
mkdir -p "$E2E_TMP/empty"
start_xvfb

start_packaged "$E2E_TMP/empty" sh "$RUN"
expect_start unpacked
expect_line "   Packaged mode. Base: $DATA"
expect_line "   ✅ Нашел в Packaged: $DATA/sounds/start_of_game.wav"
play_and_exit first
expect_line "🔧 Packaged mode. Base path: $DATA"
expect_line "📁 Changed CWD to: $DATA"
[ "$(readlink "$DATA/current")" = "versions/$VERSION" ] || fail "current is $(readlink "$DATA/current")"
[ -z "$(ls -A "$E2E_TMP/empty")" ] || fail "the start folder is not empty: $(ls -A "$E2E_TMP/empty")"

# The player's row, as an earlier game would have left it; the records screen reads it and
# every table writes it back at exit.
printf 'Zed 4242\n' >"$DATA/logic/highscore_backup.txt"
start_packaged "$E2E_TMP/empty" sh "$RUN"
expect_start fast "$VERSION"
click 500 330                               # Records
sleep 0.5
click 1100 740                              # Menu
play_and_exit second
expect_line "🔧 Packaged mode. Base path: $DATA"
grep -qx "Zed 4242" "$DATA/logic/highscore_backup.txt" || fail "second start lost the row: $(cat "$DATA/logic/highscore_backup.txt")"

# A newer version: the same payload with its version bumped, packed again.
sh "$RUN" --noexec --target "$E2E_TMP/newer" >/dev/null 2>&1 || fail "the .run did not unpack with --noexec"
echo "$VERSION.1" >"$E2E_TMP/newer/share/games/nomnik/VERSION"
"$NOMNIK_SOURCE_DIR/packaging/make-run.sh" "$E2E_TMP/newer" "$E2E_TMP/newer.run" || fail "repacking failed"
start_packaged "$E2E_TMP/empty" sh "$E2E_TMP/newer.run"
expect_start unpacked
play_and_exit newer
[ "$(readlink "$DATA/current")" = "versions/$VERSION.1" ] || fail "not refreshed: current is $(readlink "$DATA/current")"
grep -qx "Zed 4242" "$DATA/logic/highscore_backup.txt" || fail "the refresh lost the row"

# A .run cut short, or with one byte changed, whose version is not in place: refused before
# anything is unpacked, on a fresh HOME and over the folder of another version, which stays as
# it was. (With its version in place, a .run never reads its payload.)
size=$(stat -c %s "$RUN")
head -c $((size - 4096)) "$RUN" >"$E2E_TMP/truncated.run"
head -c $((size - 100)) "$RUN" >"$E2E_TMP/cut.run"
cp "$RUN" "$E2E_TMP/damaged.run"
printf 'X' | dd of="$E2E_TMP/damaged.run" bs=1 seek=$((size - 50000)) conv=notrunc 2>/dev/null
rm -rf "$DATA/versions/$VERSION"
before=$(cd "$DATA" && ls -lR)
for home in "$HOME" "$E2E_TMP/fresh home"; do
  mkdir -p "$home"
  for broken in truncated cut damaged; do
    status=0
    HOME=$home sh "$E2E_TMP/$broken.run" >"$E2E_TMP/$broken.out" 2>&1 || status=$?
    [ "$status" != 0 ] || fail "the $broken .run exited 0: $(cat "$E2E_TMP/$broken.out")"
    grep -q "Unexpected archive size\|Error in SHA256 checksums" "$E2E_TMP/$broken.out" ||
      fail "the $broken .run gave no clear message: $(cat "$E2E_TMP/$broken.out")"
  done
done
[ "$(cd "$DATA" && ls -lR)" = "$before" ] || fail "a broken .run changed the data folder"
[ -z "$(ls -A "$E2E_TMP/fresh home")" ] || fail "a broken .run wrote into a fresh HOME"
echo "package run: ok"
