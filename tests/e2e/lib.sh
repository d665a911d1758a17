# Helpers for end-to-end tests: the real binary in its own Xvfb, driven with xdotool.
# Game coordinates have their origin at the bottom-left; these helpers take game
# coordinates and convert them for X, whose origin is the top-left.
set -euo pipefail

: "${NOMNIK_BINARY:?set by CTest}"
: "${NOMNIK_SOURCE_DIR:?set by CTest}"

WINDOW_HEIGHT=768
E2E_TMP=$(mktemp -d /tmp/nomnik-e2e.XXXXXX)
XVFB_PID=""
GAME_PID=""
WM_PID=""
WID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${NOMNIK_E2E_KEEP:-}" ] && cp "$E2E_TMP"/*.png "$NOMNIK_E2E_KEEP"/ 2>/dev/null
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$E2E_TMP/game.out" ] && sed 's/^/  game: /' "$E2E_TMP/game.out" >&2; exit 1; }

# start_xvfb [WIDTHxHEIGHT]: a screen of that size (default 1280x1024).
start_xvfb() {
  exec 3>"$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$E2E_TMP/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
}

# A window manager on the test's screen, for what only a window manager does (fullscreen).
start_wm() {
  # evilwm wants a core X font; Xvfb's built-in "fixed" always exists.
  evilwm -fn fixed >"$E2E_TMP/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
}

# A private copy of the program root, so the game writes only under $E2E_TMP.
make_root() {
  local root="$E2E_TMP/root"
  mkdir -p "$root"
  for folder in images sounds config; do
    [ -d "$NOMNIK_SOURCE_DIR/src/$folder" ] && cp -r "$NOMNIK_SOURCE_DIR/src/$folder" "$root/"
  done
  mkdir -p "$root/logic"
  cp "$NOMNIK_SOURCE_DIR/src/logic/field" "$root/logic/field"
  rm -f "$root/logic/highscore_backup.txt"
  echo "$root"
}

# start_game [dir]: starts the game with its working directory in dir (default: the root).
start_game() {
  ROOT=${ROOT:-$(make_root)}
  local dir=${1:-$ROOT}
  (cd "$dir" && NOMNIK_ROOT="$ROOT" exec "$NOMNIK_BINARY") >"$E2E_TMP/game.out" 2>&1 &
  GAME_PID=$!
  WID=$(timeout 20 xdotool search --sync --name '^Nomnik$' | head -n1) || fail "no window named Nomnik"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  sleep 0.5
}

screenshot() { import -window "$WID" "$E2E_TMP/$1.png"; echo "$E2E_TMP/$1.png"; }

# pixel FILE X Y -> "r,g,b" at game coordinates
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$((WINDOW_HEIGHT - 1 - $3))}.r+0.5)],%[fx:int(255*p{$2,$((WINDOW_HEIGHT - 1 - $3))}.g+0.5)],%[fx:int(255*p{$2,$((WINDOW_HEIGHT - 1 - $3))}.b+0.5)]" info:
}

expect_pixel() {
  local file=$1 x=$2 y=$3 want=$4 got
  got=$(pixel "$file" "$x" "$y")
  [ "$got" = "$want" ] || fail "pixel ($x, $y) is $got, expected $want"
}

click() { xdotool mousemove --window "$WID" "$1" $((WINDOW_HEIGHT - 1 - $2)) click 1; sleep 0.3; }
press() { xdotool key --window "$WID" "$@"; sleep 0.3; }

wait_for_exit() {
  local status=0
  timeout "${1:-10}" tail --pid="$GAME_PID" -f /dev/null || fail "the game did not exit"
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  return $status
}
