#!/usr/bin/env bash
# What a desktop expects of the programs: --help and --version answer without a window, a
# start that cannot open one says why in one line and exits 1 at once, and the window shows
# the game's icon.
source "$(dirname "$0")/lib.sh"
SCORES_BINARY=$(dirname "$NOMNIK_BINARY")/nomnik-scores
VERSION=$(sed -n 's/^project(nomnik VERSION \([^ ]*\).*/\1/p' "$NOMNIK_SOURCE_DIR/CMakeLists.txt")

# run_case NAME STATUS STDOUT-PATTERN STDERR-LINES COMMAND...: no display at all, 5 s at most.
# An empty pattern means nothing on stdout.
run_case() {
  local name=$1 want_status=$2 want_out=$3 want_err_lines=$4 status=0
  shift 4
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 5 "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status, expected $want_status: $(cat "$E2E_TMP/err")"
  if [ -z "$want_out" ]; then
    [ ! -s "$E2E_TMP/out" ] || fail "$name: stdout is '$(cat "$E2E_TMP/out")'"
  else
    grep -qE "$want_out" "$E2E_TMP/out" || fail "$name: stdout is '$(cat "$E2E_TMP/out")'"
  fi
  [ "$(wc -l <"$E2E_TMP/err")" = "$want_err_lines" ] || fail "$name: stderr is '$(cat "$E2E_TMP/err")'"
}

ROOT=$(make_root)
export NOMNIK_ROOT=$ROOT
run_case "nomnik --version" 0 "^nomnik $VERSION\$" 0 "$NOMNIK_BINARY" --version
run_case "nomnik --help" 0 "^usage: nomnik" 0 "$NOMNIK_BINARY" --help
# The manual page knows every option the program lists.
manual=$(sed 's/\\-/-/g' "$NOMNIK_SOURCE_DIR/packaging/nomnik.6")
for option in $(grep -oE -- '(^|[[ |])--?[a-z][a-z-]*' "$E2E_TMP/out" | tr -d ' [|' | sort -u); do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done
run_case "nomnik-scores --version" 0 "^nomnik-scores $VERSION\$" 0 "$SCORES_BINARY" --version
run_case "an unknown option" 1 "" 1 "$NOMNIK_BINARY" --fullscreen
grep -qF "unknown option '--fullscreen'" "$E2E_TMP/err" || fail "unknown option: $(cat "$E2E_TMP/err")"
run_case "no display" 1 "" 1 "$NOMNIK_BINARY"
grep -q "^nomnik: no display" "$E2E_TMP/err" || fail "no display: $(cat "$E2E_TMP/err")"
# A display that is named but does not answer: the same, with what X said.
run_case "a display that is not there" 1 "" 1 env DISPLAY=:97 "$NOMNIK_BINARY"
grep -q "^nomnik: cannot open the display" "$E2E_TMP/err" || fail "dead display: $(cat "$E2E_TMP/err")"

# The window carries the shipped icon (images/icon.png, 128 x 128) for window managers; xprop
# is asked for the numbers rather than its drawing of them.
start_xvfb
start_game
xprop -id "$WID" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON >"$E2E_TMP/icon" 2>&1 || fail "xprop: $(cat "$E2E_TMP/icon")"
grep -q '^_NET_WM_ICON(CARDINAL) = 128, 128, ' "$E2E_TMP/icon" ||
  fail "no 128 x 128 icon: $(head -c 200 "$E2E_TMP/icon")"
# The tile's blue (0xff0c0096, ARGB) fills the icon's middle row between the figures.
tr ',' '\n' <"$E2E_TMP/icon" | tail -n +3 | sed -n "$((64 * 128 + 101))p" | grep -q 4278976662 ||
  fail "the icon's pixels are not the tile's blue"
kill "$GAME_PID"
wait_for_exit 10 || true
echo "desktop: ok"
