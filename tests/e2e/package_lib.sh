# Helpers for the packages' end-to-end tests: a private HOME, no score service (the backup
# file serves), and programs started in a session of their own so that cleanup stops the
# launcher and the game it started.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

: "${NOMNIK_PACKAGE_DIR:?set by CTest}"
export HOME=$E2E_TMP/home TMPDIR=$E2E_TMP/tmp
unset XDG_DATA_HOME
# Nothing listens on the discard port: the game falls back to the backup file at once.
export NOMNIK_API_URL=http://127.0.0.1:9/nomnik/api
mkdir -p "$HOME" "$TMPDIR"
DATA=$HOME/.local/share/nomnik
SESSION_PID=""

stop_session() {
  # A session already gone must not end the trap before cleanup (set -e).
  [ -n "$SESSION_PID" ] && kill -TERM -- "-$SESSION_PID" 2>/dev/null || true
  SESSION_PID=""
}
trap 'stop_session; cleanup' EXIT

# lintian_report DEB: lintian, its informational tags included, into $E2E_TMP/lintian.out.
lintian_report() { lintian -I --tag-display-limit 0 "$1" >"$E2E_TMP/lintian.out" 2>&1 || true; }

# no_hardening_tags: fails on any hardening-* tag in that report (a program without the stack
# protector, fortified libc calls, PIE or read-only relocations). The callers judge the rest.
no_hardening_tags() {
  if grep -q '^[EWI]: [^ ]*: hardening-' "$E2E_TMP/lintian.out"; then
    fail "lintian: $(grep '^[EWI]: [^ ]*: hardening-' "$E2E_TMP/lintian.out")"
  fi
}

package_file() {
  local found
  found=$(ls "$NOMNIK_PACKAGE_DIR"/$1 2>/dev/null | head -n1)
  [ -n "$found" ] || fail "no $1 in $NOMNIK_PACKAGE_DIR: make package builds it"
  echo "$found"
}

# start_packaged DIR COMMAND...: runs the command in DIR and waits for the game's window.
start_packaged() {
  local dir=$1
  shift
  (cd "$dir" && exec setsid "$@") >"$E2E_TMP/game.out" 2>&1 &
  SESSION_PID=$!
  GAME_PID=$SESSION_PID
  wait_for_window
}

expect_line() { grep -qxF -- "$1" "$E2E_TMP/game.out" || fail "no line '$1'"; }

# The menu, a game (maze, lives, the player), back to the menu and Exit.
play_and_exit() {
  local shot
  shot=$(screenshot "$1-menu")
  expect_pixel "$shot" 480 430 255,255,0    # the Start button
  click 576 409                             # Start
  sleep 0.5
  shot=$(screenshot "$1-game")
  expect_pixel "$shot" 133 581 12,0,150     # a wall
  expect_pixel "$shot" 96 608 255,255,0     # a pellet
  expect_pixel "$shot" 539 730 255,0,0      # a life
  expect_pixel "$shot" 10 671 255,230,0     # the player in its corner
  click 1100 740                            # Menu
  click 500 250                             # Exit
  wait_for_exit 15 || fail "exit status $?"
  SESSION_PID=""
}
