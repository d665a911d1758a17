#!/usr/bin/env bash
# The launcher's refresh rule, on a fake program: what it copies into the data folder, what it
# replaces on a new version, what it never touches, and how it fails. The fake game records
# how it was started instead of opening a window.
source "$(dirname "$0")/lib.sh"

# Each case: a fresh HOME and game log; trees of versions 1.0 and 2.0 are shared.
make_tree "$work/v1" 1.0
make_tree "$work/v2" 2.0
make_tree "$work/v3" 3.0
new_case() {
  case_name=$1
  export HOME=$work/$case_name/home GAME_LOG=$work/$case_name/game.log
  unset XDG_DATA_HOME
  mkdir -p "$HOME"
  data=$HOME/.local/share/nomnik
}
start() { "$work/$1/lib/nomnik/nomnik-start.sh" "${@:2}"; }
current_version() { readlink "$data/current"; }

new_case first-start
start v1 --some-arg 2>"$work/err" || fail "status $?: $(cat "$work/err")"
expect_eq "$(cat "$GAME_LOG")" "version=1.0 unpack=$data cwd=$data args=[--some-arg]" "the game's start"
expect_eq "$(current_version)" versions/1.0 "current"
for file in images/nomnik-right.png sounds/start_of_game.wav config/fonts.conf levels/02-spiral logic/field current/VERSION; do
  [ -f "$data/$file" ] || fail "no $file in the data folder"
done
expect_eq "$(cat "$data/images/nomnik-right.png")" "picture 1.0" "picture"
expect_eq "$(cat "$data/versions/1.0/nomnik.root")" . "the copy's root pointer"
[ -x "$data/versions/1.0/nomnik" ] && [ -x "$data/versions/1.0/nomnik-start.sh" ] ||
  fail "the copied game or launcher is not executable"
expect_eq "$(cat "$data/versions/1.0/data-folder.sh")" "$(cat "$source_dir/packaging/data-folder.sh")" "the launcher's part"
[ -f "$data/.nomnik-unpacked" ] || fail "no marker"
[ -d "$data/logic" ] && [ ! -L "$data/logic" ] || fail "logic/ is not the player's own folder"

new_case same-version-keeps-everything
start v1 2>/dev/null
echo "Ann 70" >"$data/logic/highscore_backup.txt"
echo db >"$data/nomnik-scores.db"
echo mine >"$data/logic/notes"
touch -d '2001-01-01' "$data/versions/1.0/VERSION"
start v1 2>"$work/err" || fail "status $?: $(cat "$work/err")"
expect_eq "$(stat -c %Y "$data/versions/1.0/VERSION")" "$(date -d 2001-01-01 +%s)" "the version was copied again"
expect_eq "$(cat "$data/logic/highscore_backup.txt")" "Ann 70" "backup"
expect_eq "$(cat "$data/nomnik-scores.db") $(cat "$data/logic/notes")" "db mine" "player's files"
expect_eq "$(wc -l <"$GAME_LOG")" 2 "game starts"

new_case new-version-replaces-only-the-programs-files
start v1 2>/dev/null
echo "Ann 70" >"$data/logic/highscore_backup.txt"
echo db >"$data/nomnik-scores.db"
start v2 2>"$work/err" || fail "status $?: $(cat "$work/err")"
expect_eq "$(current_version)" versions/2.0 "current after 2.0"
expect_eq "$(cat "$data/images/nomnik-right.png") / $(cat "$data/logic/field")" "picture 2.0 / level 2.0" "files after 2.0"
expect_eq "$(tail -n1 "$GAME_LOG" | cut -d' ' -f1)" version=2.0 "the game started"
[ -d "$data/versions/1.0" ] || fail "the replaced version is gone while a game of it may still run"
start v3 2>/dev/null
expect_eq "$(ls "$data/versions")" "$(printf '2.0\n3.0')" "versions kept after 3.0"
start v1 2>/dev/null   # going back is a refresh like any other
expect_eq "$(current_version)" versions/1.0 "current after going back"
expect_eq "$(cat "$data/logic/highscore_backup.txt") $(cat "$data/nomnik-scores.db")" "Ann 70 db" "player's files"

new_case leftovers-of-an-interrupted-refresh
start v1 2>/dev/null
mkdir -p "$data/versions/.incoming.abc123/images"
start v2 2>/dev/null
[ ! -e "$data/versions/.incoming.abc123" ] || fail "the leftover was kept"
expect_eq "$(current_version)" versions/2.0 "current"

new_case full-disk-during-a-refresh
start v1 2>/dev/null
echo "Ann 70" >"$data/logic/highscore_backup.txt"
head -c 200000 /dev/zero >"$work/v2/share/games/nomnik/sounds/big.wav"
# A file size limit makes the copy fail part-way, as a full disk does.
status=0
(ulimit -f 100 && trap '' XFSZ && start v2) 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "a failed refresh exited 0"
expect_eq "$(wc -l <"$work/err")" 1 "lines on stderr: $(cat "$work/err")"
grep -q "cannot unpack Nomnik 2.0 into $data" "$work/err" || fail "message: $(cat "$work/err")"
expect_eq "$(current_version)" versions/1.0 "current"
expect_eq "$(ls -A "$data/versions")" 1.0 "versions"
expect_eq "$(cat "$data/logic/highscore_backup.txt")" "Ann 70" "backup"
expect_eq "$(wc -l <"$GAME_LOG")" 1 "game starts"
rm "$work/v2/share/games/nomnik/sounds/big.wav"

new_case data-folder-that-cannot-be-written
echo "a file" >"$HOME/blocker"
status=0
XDG_DATA_HOME=$HOME/blocker start v1 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "exit status 0"
expect_eq "$(cat "$work/err")" "nomnik: cannot write to the data folder $HOME/blocker/nomnik" "message"
[ ! -e "$GAME_LOG" ] || fail "the game was started"
# The lock cannot be opened (here: a folder in its place), which permissions alone do not show.
mkdir -p "$data/.lock"
status=0
start v1 2>"$work/err" || status=$?
expect_eq "$status $(cat "$work/err")" "1 nomnik: cannot write to the data folder $data" "unopenable lock"
rmdir "$data/.lock"
if [ "$(id -u)" != 0 ]; then   # permissions do not stop root
  start v1 2>/dev/null
  chmod -R a-w "$data"
  status=0
  start v2 2>"$work/err" || status=$?
  [ "$status" != 0 ] || fail "read-only folder: exit status 0"
  expect_eq "$(wc -l <"$work/err")" 1 "read-only folder: lines on stderr"
  expect_eq "$(current_version)" versions/1.0 "read-only folder: current"
  chmod -R u+w "$data"
fi

new_case xdg-data-home
XDG_DATA_HOME=$HOME/elsewhere start v1 2>/dev/null
[ -L "$HOME/elsewhere/nomnik/current" ] || fail "XDG_DATA_HOME was not used"
XDG_DATA_HOME=relative start v1 2>/dev/null
[ -L "$data/current" ] || fail "a relative XDG_DATA_HOME was not replaced by the default"
status=0
env -u HOME -u XDG_DATA_HOME "$work/v1/lib/nomnik/nomnik-start.sh" 2>"$work/err" || status=$?
expect_eq "$status $(cat "$work/err")" "1 nomnik: no data folder: neither HOME nor XDG_DATA_HOME is set" "no HOME"

new_case bad-version-is-refused
make_tree "$work/bad" "../../escape"
status=0
start bad 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "exit status 0"
[ ! -e "$HOME/.local/share/escape" ] && [ ! -e "$HOME/.local/escape" ] || fail "wrote outside the data folder"

new_case players-folder-in-the-way-is-left-alone
mkdir -p "$data/images"
echo mine >"$data/images/mine.png"
start v1 2>/dev/null
[ -d "$data/images" ] && [ ! -L "$data/images" ] && [ -f "$data/images/mine.png" ] || fail "the player's folder was replaced"
[ -L "$data/sounds" ] || fail "the other links are missing"

# The Debian package's /usr/games/nomnik finds its tree however it is reached.
new_case debian-launcher
links=$work/$case_name/links
mkdir -p "$work/v1/games" "$links/bin"
cp "$source_dir/packaging/nomnik" "$work/v1/games/nomnik"
ln -s "$work/v1/games/nomnik" "$links/bin/nomnik"
ln -s "$work/v1/games" "$links/games"
launch() {
  case $1 in
  by-its-path) "$work/v1/games/nomnik" "${@:2}" ;;
  by-a-link-to-it) "$links/bin/nomnik" "${@:2}" ;;
  through-a-linked-folder) "$links/games/nomnik" "${@:2}" ;;
  by-name-from-its-folder) (cd "$work/v1/games" && sh nomnik "${@:2}") ;;
  esac
}
for way in by-its-path by-a-link-to-it through-a-linked-folder by-name-from-its-folder; do
  status=0
  launch "$way" "a b" 2>"$work/err" || status=$?
  expect_eq "$status $(cat "$work/err")" "0 " "$way"
  expect_eq "$(tail -n1 "$GAME_LOG")" "version=1.0 unpack=$data cwd=$data args=[a b]" "$way"
done

# It runs the installed programs in place: the data folder links to the installed tree and
# holds no program, also after a .run had copied one there; a .run copies its own again.
no_programs_in() { [ -z "$(find -L "$1" -type f -perm /111 -print -quit)" ] || fail "$2: a program in $1"; }
expect_eq "$(readlink "$data/current")" "$work/v1/share/games/nomnik" "current of the installed tree"
expect_eq "$(cat "$data/images/nomnik-right.png") / $(cat "$data/logic/field")" "picture 1.0 / level 1.0" "files"
no_programs_in "$data" "installed tree"
[ ! -e "$data/versions" ] || fail "a versions folder beside the installed tree"
start v2 2>/dev/null
expect_eq "$(current_version) $(tail -n1 "$GAME_LOG" | cut -d' ' -f1)" "versions/2.0 version=2.0" "a .run after it"
echo "Ann 70" >"$data/logic/highscore_backup.txt"
launch by-its-path 2>"$work/err" || fail "back to the installed tree: $(cat "$work/err")"
expect_eq "$(readlink "$data/current") $(tail -n1 "$GAME_LOG" | cut -d' ' -f1)" \
  "$work/v1/share/games/nomnik version=1.0" "back to the installed tree"
no_programs_in "$data" "back to the installed tree"
expect_eq "$(cat "$data/logic/highscore_backup.txt")" "Ann 70" "backup"

new_case two-starts-at-once
start v1 2>/dev/null
echo "Ann 70" >"$data/logic/highscore_backup.txt"
pids=()
for _ in 1 2 3 4; do
  start v2 2>>"$work/err" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a start failed: $(cat "$work/err")"; done
expect_eq "$(wc -l <"$GAME_LOG")" 5 "game starts"
expect_eq "$(current_version)" versions/2.0 "current"
expect_eq "$(ls -A "$data/versions" | tr '\n' ' ')" "1.0 2.0 " "versions"
expect_eq "$(cat "$data/logic/highscore_backup.txt")" "Ann 70" "backup"
expect_eq "$(ls -A "$data" | grep -c '^\.current\.' || true)" 0 "stray links"

finish "start script"
