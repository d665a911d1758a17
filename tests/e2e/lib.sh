# Helpers for end-to-end tests: the real binary in its own Xvfb, driven with xdotool.
# Game coordinates have their origin at the bottom-left; these helpers take game
# coordinates and convert them for X, whose origin is the top-left.
set -euo pipefail

: "${NOMNIK_BINARY:?set by CTest}"
: "${NOMNIK_SOURCE_DIR:?set by CTest}"
: "${NOMNIK_E2E_PIXELS:?set by CTest}"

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
  # Whatever else a failed check left running would hold the wait below.
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${NOMNIK_E2E_KEEP:-}" ] && cp "$E2E_TMP"/*.ppm "$NOMNIK_E2E_KEEP"/ 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$E2E_TMP/game.out" ] && sed 's/^/  game: /' "$E2E_TMP/game.out" >&2; exit 1; }

# A port of 127.0.0.1 that was free a moment ago.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# list_scores URL [LEVEL_ID]: a high-score service's rows, one "name score" a line; with a
# level id, that level's board.
list_scores() {
  python3 - "$1" "${2:-}" <<'PY'
import json, sys, urllib.request
query = "?level=" + sys.argv[2] if sys.argv[2] else ""
with urllib.request.urlopen(sys.argv[1] + "/scores" + query, timeout=5) as reply:
    for row in json.load(reply)["scores"]:
        print(row["player"], row["score"])
PY
}

# level_id FILE: the id of the level in FILE, as rules/level_id.h makes it: FNV-1a over its rows.
level_id() {
  python3 - "$1" <<'PY'
import sys
rows = "".join(line.strip() + "\n" for line in open(sys.argv[1]) if line.strip())
digest = 0xcbf29ce484222325
for byte in rows.encode():
    digest = ((digest ^ byte) * 0x100000001b3) % 2**64
print(f"{digest:016x}")
PY
}

# start_xvfb [WIDTHxHEIGHT]: a screen of that size (default 1280x1024).
# -noreset: a server that resets when its last client leaves refuses clients that connect
# meanwhile, such as a game starting while a window search ends.
start_xvfb() {
  exec 3>"$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  # A loaded machine can take seconds to start a server.
  for _ in $(seq 600); do [ -s "$E2E_TMP/display" ] && break; sleep 0.05; done
  [ -s "$E2E_TMP/display" ] || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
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
  for folder in images sounds config levels; do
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
  wait_for_window
}

# WID: the game's window once the same one is found twice in a row. A search can see a window
# that is being replaced while the game sets up its renderer, or fail on one that just went.
wait_for_window() {
  local previous="" current
  for _ in $(seq 100); do
    current=$(xdotool search --onlyvisible --name '^Nomnik$' 2>/dev/null | tail -n1 || true)
    if [ -n "$current" ] && [ "$current" = "$previous" ]; then
      WID=$current
      xdotool windowfocus --sync "$WID" 2>/dev/null || true
      sleep 0.3
      return 0
    fi
    previous=$current
    sleep 0.3
  done
  fail "no window named Nomnik (DISPLAY=$DISPLAY, Xvfb $(kill -0 "$XVFB_PID" 2>/dev/null && echo running || echo gone);" \
    "the display answers: $(xdpyinfo 2>&1 | head -n1); its log: $(tail -n3 "$E2E_TMP/xvfb.log" 2>/dev/null))"
}

# screenshot NAME: the game's window as a PPM file in the test's folder; prints the file.
screenshot() { "$NOMNIK_E2E_PIXELS" shot "$WID" "$E2E_TMP/$1.ppm"; echo "$E2E_TMP/$1.ppm"; }

# keep_shot FILE NAME: a copy of a screenshot that outlives the test, in the build tree's
# Testing/e2e folder, which ctest leaves; says where.
keep_shot() {
  local dir=${NOMNIK_BUILD_DIR:?set by CTest}/Testing/e2e
  mkdir -p "$dir" && cp "$1" "$dir/$2" && echo "screenshot kept: $dir/$2"
}

# pixel FILE X Y -> "r,g,b" at game coordinates
pixel() { "$NOMNIK_E2E_PIXELS" pixel "$1" "$2" $((WINDOW_HEIGHT - 1 - $3)); }

expect_pixel() {
  local file=$1 x=$2 y=$3 want=$4 got
  got=$(pixel "$file" "$x" "$y")
  [ "$got" = "$want" ] || fail "pixel ($x, $y) is $got, expected $want"
}

# count_color FILE X Y W H R,G,B: pixels of about that colour (text is antialiased) in a
# box given in game coordinates (lower-left corner X, Y).
count_color() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 rgb=$6
  "$NOMNIK_E2E_PIXELS" count "$file" "$x" $((WINDOW_HEIGHT - y - h)) "$w" "$h" "$rgb"
}

# wait_for_pixel X Y COLOUR: screenshots until the pixel at game coordinates has that colour
# (5 s at most) and prints the last screenshot's file; fails otherwise.
wait_for_pixel() {
  local x=$1 y=$2 want=$3 shot
  for _ in $(seq 20); do
    shot=$(screenshot waiting)
    [ "$(pixel "$shot" "$x" "$y")" = "$want" ] && break
    sleep 0.25
  done
  expect_pixel "$shot" "$x" "$y" "$want"
  echo "$shot"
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

# write_corridor_level FILE: one corridor along the player's row and the ghosts' way down to it
# beside the player's start, so random steering loses its three lives within half a minute or so.
write_corridor_level() {
  for row in $(seq 0 11); do
    case $row in
      7 | 8) echo 111111111101111111 ;;
      9) echo 101111111101111111 ;;
      10) echo 000000000000000000 ;;
      *) echo 111111111111111111 ;;
    esac
  done >"$1"
}

# Both result screens show "Your score: N" in green below the name entry, over a row that is all
# wall in the corridor level.
on_result_screen() { [ "$(count_color "$1" 476 320 200 30 0,255,0)" -gt 20 ]; }
