#!/usr/bin/env bash
# The golden replays play to the events they were recorded with, on the replay tool of one
# build (make test runs it on the optimised g++ build and on the clang build; the unit tests
# check the sanitizer build): the rules give the same game whatever compiled them.
#   tests/replays/check_golden.sh REPLAY_TOOL
set -uo pipefail
tool=${1:?usage: $0 REPLAY_TOOL}
data=$(cd "$(dirname "$0")/../data/replays" && pwd)
failed=0
for replay in "$data"/*.replay; do
  expected=${replay%.replay}.events
  if ! "$tool" events "$replay" | tail -n +2 | cmp -s - "$expected"; then
    echo "FAIL: $(basename "$replay") does not play to $(basename "$expected") with $tool" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "golden replays: $(ls "$data"/*.replay | wc -l) play as recorded with $tool"
exit "$failed"
