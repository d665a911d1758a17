#!/usr/bin/env bash
# SIGTERM and SIGINT end the game the way the close control does: the loop ends, status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
for signal in TERM INT; do
  start_game
  kill -s "$signal" "$GAME_PID"
  wait_for_exit 10 || fail "SIG$signal: exit status $?"
done
echo "signals: ok"
