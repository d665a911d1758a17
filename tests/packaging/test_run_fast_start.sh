#!/usr/bin/env bash
# The .run's first lines, on .run files packed from fake programs: a version already in the
# player's data folder starts at once, with no unpacking; anything else (no version yet, a
# newer one, a missing or partial folder, makeself's own options) goes through makeself as
# before. A start took the fast path when the game is the very process that was started: the
# .run and the launcher only exec'd, makeself ran nothing.
source "$(dirname "$0")/lib.sh"

make_tree "$work/v1" 1.0
make_tree "$work/v2" 2.0
"$source_dir/packaging/make-run.sh" "$work/v1" "$work/v1.run"
"$source_dir/packaging/make-run.sh" "$work/v2" "$work/v2.run"

# Each case: a fresh HOME (with a blank in its name) and game log.
new_case() {
  case_name=$1
  export HOME="$work/$case_name/my home" GAME_LOG=$work/$case_name/game.log TMPDIR=$work/$case_name/tmp
  unset XDG_DATA_HOME
  mkdir -p "$HOME" "$TMPDIR"
  data=$HOME/.local/share/nomnik
}

# run_package [-i INTERPRETER] RUN ARGS...: starts a .run and records whether it took the fast
# path in $path_taken (fast, unpacked, or none when the game did not start).
run_package() {
  local interpreter=sh pid status=0
  if [ "$1" = -i ]; then interpreter=$2 && shift 2; fi
  rm -f "$GAME_LOG.pid"
  # shellcheck disable=SC2086 # an interpreter may carry its options
  $interpreter "$@" >"$work/out" 2>&1 &
  pid=$!
  wait "$pid" || status=$?
  if [ ! -f "$GAME_LOG.pid" ]; then
    path_taken=none
  elif [ "$(cat "$GAME_LOG.pid")" = "$pid" ]; then
    path_taken=fast
  else
    path_taken=unpacked
  fi
  return "$status"
}
last_start() { tail -n1 "$GAME_LOG"; }

new_case first-start-unpacks-then-starts-fast
run_package "$work/v1.run" || fail "first start: status $?: $(cat "$work/out")"
expect_eq "$path_taken" unpacked "first start"
expect_eq "$(readlink "$data/current")" versions/1.0 "current"
[ -x "$data/versions/1.0/nomnik-start.sh" ] || fail "no launcher in the version folder"
# The game's arguments come first or after "--", as makeself passes them on.
while IFS='|' read -r interpreter arguments expected; do
  eval "set -- $arguments"
  run_package -i "$interpreter" "$work/v1.run" "$@" || fail "$interpreter $arguments: status $?: $(cat "$work/out")"
  expect_eq "$path_taken" fast "$interpreter $arguments"
  expect_eq "$(last_start)" "version=1.0 unpack=$data cwd=$data args=$expected" "$interpreter $arguments"
done <<'CASES'
sh|
sh|'two words' '' '*'|[two words][][*]
sh|-- --level 'x  y'|[--level][x  y]
sh|plain -- -z|[plain][--][-z]
bash|'two words'|[two words]
sh -eu|-- -x|[-x]
env|'two words'|[two words]
CASES
expect_eq "$(wc -l <"$GAME_LOG")" 8 "game starts"
expect_eq "$(ls -A "$data/versions")" 1.0 "versions"

new_case xdg-data-home-with-blanks
export XDG_DATA_HOME="$work/$case_name/data home"
data=$XDG_DATA_HOME/nomnik
run_package "$work/v1.run" "a b" || fail "status $?: $(cat "$work/out")"
run_package "$work/v1.run" "a b" || fail "status $?: $(cat "$work/out")"
expect_eq "$path_taken" fast "second start"
expect_eq "$(last_start)" "version=1.0 unpack=$data cwd=$data args=[a b]" "second start"
[ ! -e "$HOME/.local" ] || fail "the default data folder was used"

new_case newer-version-refreshes
echo "Ann 70" >"$work/backup"
run_package "$work/v1.run"
cp "$work/backup" "$data/logic/highscore_backup.txt"
run_package "$work/v2.run" || fail "status $?: $(cat "$work/out")"
expect_eq "$path_taken" unpacked "the newer .run"
expect_eq "$(readlink "$data/current") $(cat "$data/images/nomnik-right.png")" "versions/2.0 picture 2.0" "after 2.0"
run_package "$work/v2.run"
expect_eq "$path_taken" fast "the newer .run again"
# The version replaced is kept, so going back finds it in place and only switches to it.
run_package "$work/v1.run" || fail "status $?: $(cat "$work/out")"
expect_eq "$path_taken" fast "back to 1.0"
expect_eq "$(readlink "$data/current") $(cat "$data/images/nomnik-right.png")" "versions/1.0 picture 1.0" "after going back"
expect_eq "$(cat "$data/logic/highscore_backup.txt")" "Ann 70" "backup"

# Without a complete version folder holding its launcher, the .run unpacks as before.
while IFS='|' read -r name break_it; do
  new_case "$name"
  run_package "$work/v1.run"
  eval "$break_it"
  run_package "$work/v1.run" "a b" || fail "status $?: $(cat "$work/out")"
  expect_eq "$path_taken" unpacked "start"
  expect_eq "$(last_start)" "version=1.0 unpack=$data cwd=$data args=[a b]" "start"
done <<'CASES'
version-folder-removed|rm -rf "$data/versions/1.0"
only-a-partial-copy|rm -rf "$data/versions/1.0"; mkdir -p "$data/versions/.incoming.abc123/images"
folder-from-an-older-launcher|rm "$data/versions/1.0/nomnik-start.sh"
CASES

new_case makeself-options-still-reach-makeself
run_package "$work/v1.run"
run_package "$work/v1.run" --noexec --target "$work/$case_name/unpacked" || fail "--noexec: $(cat "$work/out")"
expect_eq "$path_taken" none "--noexec"
[ -f "$work/$case_name/unpacked/share/games/nomnik/VERSION" ] || fail "--noexec --target did not unpack"
run_package "$work/v1.run" --check || fail "--check: $(cat "$work/out")"
expect_eq "$path_taken" none "--check"
grep -q "SHA256 checksums are OK" "$work/out" || fail "--check: $(cat "$work/out")"
status=0
run_package "$work/v1.run" --level || status=$?
expect_eq "$status $path_taken" "1 none" "an unknown option"

# Cut short: refused by makeself's checksum on a fresh HOME; with the version in place the
# payload is not read, so the game starts.
size=$(stat -c %s "$work/v1.run")
head -c $((size - 100)) "$work/v1.run" >"$work/cut.run"
new_case cut-run-on-a-fresh-home
status=0
run_package "$work/cut.run" || status=$?
[ "$status" != 0 ] || fail "exit status 0"
expect_eq "$path_taken" none "start"
grep -q "Unexpected archive size" "$work/out" || fail "no clear message: $(cat "$work/out")"
[ ! -e "$data" ] || fail "the data folder was made"
new_case cut-run-with-its-version-in-place
run_package "$work/v1.run"
run_package "$work/cut.run" || fail "status $?: $(cat "$work/out")"
expect_eq "$path_taken" fast "start"

finish "run fast start"
