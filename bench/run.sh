#!/usr/bin/env bash
# make bench: micro benchmarks, then the game against the bare SDL2 floor in one run,
# then the memory soak and the high-score service's own benchmark.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
bench=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$bench/.." && pwd)
work=$(mktemp -d /tmp/nomnik-bench.XXXXXX)
display_pids=()
cleanup() {
  for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# start_display WIDTHxHEIGHT [wm]: a fresh Xvfb of that size becomes DISPLAY, with evilwm on
# it when asked (fullscreen needs a window manager).
start_display() {
  rm -f "$work/display"
  exec 3>"$work/display"
  # -noreset: a server resetting after its last client refuses the next one for a moment.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  display_pids+=($!)
  # A busy machine can take seconds to start a server.
  for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
  exec 3>&-
  [ -s "$work/display" ] || { echo "Xvfb did not start within 30 s" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  if [ "${2:-}" = wm ]; then
    # evilwm wants a core X font; Xvfb's built-in "fixed" always exists.
    evilwm -fn fixed >/dev/null 2>&1 &
    display_pids+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  fi
}

echo "== Micro benchmarks"
if [ -x "$build/nomnik_bench" ]; then
  "$build/nomnik_bench" --benchmark_min_time=0.2
fi

echo
echo "== Modes: the same greedy bot, 50 games each on the shipped level (rules' CPU in ns/tick)"
"$build/nomnik-replay-tool" modes "$source_dir/src/logic/field" 50

echo
echo "== Idle screens: wake-ups a second of all the game's threads (its own Xvfb, no window manager)"
python3 "$bench/wakeups.py" "$build/nomnik"

if [ -x "$build/nomnik_bench" ] && [ -f "$build/web/nomnik_rules.js" ]; then
  echo
  echo "== The rules in WebAssembly under node, beside the native build"
  "$build/nomnik_bench" --benchmark_filter='BM_RulesTick|BM_GoldenReplayTicks' --benchmark_min_time=0.5 \
    --benchmark_format=json >"$work/rules-native.json"
  node "$bench/wasm_rules.js" "$build/web/nomnik_rules.js" "$source_dir/tests/data/replays" "$work/rules-native.json"
fi

# The pages are built into nomnik-scores only where emscripten built the rules for them.
if [ -x "$build/nomnik-scores" ] && [ -f "$build/web/nomnik_rules.js" ] && command -v chromium >/dev/null; then
  echo
  echo "== The browser's pages: bytes, the watch page's first frame, a scrub (nomnik-scores, headless Chromium)"
  node --experimental-websocket "$bench/web_pages.js" "$build/nomnik-scores" "$build/nomnik-replay-tool"
fi

# A private program root, so the game writes nothing into the checkout.
root="$work/root"
mkdir -p "$root/logic"
for folder in images sounds config; do
  [ -d "$source_dir/src/$folder" ] && cp -r "$source_dir/src/$folder" "$root/"
done
cp "$source_dir/src/logic/field" "$root/logic/field"
export NOMNIK_ROOT="$root"

start_display 1280x1024

echo
echo "== Whole process under Xvfb (10 s each; this takes about five minutes)"
python3 "$bench/measure.py" "$build/nomnik-floor" --cwd "$root" >"$work/floor.json"
python3 "$bench/measure.py" "$build/nomnik-floor-surface" --cwd "$root" >"$work/floor-surface.json"
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" >"$work/menu.json"
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode settings --startup-runs 0 >"$work/settings.json"
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode records --startup-runs 0 >"$work/records.json"
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode play --startup-runs 0 >"$work/play.json"
python3 "$bench/measure.py" "$build/nomnik-floor-dirty" --cwd "$root" --startup-runs 0 >"$work/floor-dirty.json"
# Play against the dirty-rectangle floor is a ratio of two small numbers, each spreading by a
# fifth from one 10 s round to the next on a busy machine: seven more rounds, each pair back to
# back, and the table takes the median ratio.
play_rounds=()
for round in 2 3 4 5 6 7 8; do
  python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode play --startup-runs 0 >"$work/play-$round.json"
  python3 "$bench/measure.py" "$build/nomnik-floor-dirty" --cwd "$root" --startup-runs 0 \
    >"$work/floor-dirty-$round.json"
  play_rounds+=("$work/play-$round.json" "$work/floor-dirty-$round.json")
done
"$build/nomnik-soak" 100000 2>"$work/soak.txt" >/dev/null

# Play in Hunt beside Classic: a root of its own whose settings.json picks the mode; each round a
# Classic and a Hunt run back to back, as the spread between rounds is larger than the gap.
hunt_root="$work/hunt-root"
cp -r "$root" "$hunt_root"
echo '{"mode": "hunt"}' >"$hunt_root/settings.json"
mode_rounds=()
for round in 1 2 3 4 5; do
  python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode play --startup-runs 0 >"$work/classic-$round.json"
  NOMNIK_ROOT="$hunt_root" python3 "$bench/measure.py" "$build/nomnik" --cwd "$hunt_root" --mode play \
    --startup-runs 0 >"$work/hunt-$round.json"
  mode_rounds+=("$work/classic-$round.json" "$work/hunt-$round.json")
done

# A scripted session with F11 in it, in a window and at 3840 x 2160 fullscreen, beside the bare
# surface filled at that size.
start_display 1280x1024 wm
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode session --startup-runs 0 >"$work/session.json"
start_display 3840x2160 wm
python3 "$bench/measure.py" "$build/nomnik" --cwd "$root" --mode fullscreen-session --startup-runs 0 \
  >"$work/session-4k.json"
NOMNIK_FLOOR_FULLSCREEN=1 python3 "$bench/measure.py" "$build/nomnik-floor-surface" --cwd "$root" --seconds 5 \
  --startup-runs 0 >"$work/floor-surface-4k.json"
python3 "$bench/table.py" "$work/floor.json" "$work/menu.json" "$work/settings.json" "$work/records.json" \
  "$work/play.json" "$work/soak.txt" "$work/floor-surface.json" "$work/session.json" "$work/session-4k.json" \
  "$work/floor-surface-4k.json" "$work/floor-dirty.json" "${play_rounds[@]}"

echo
echo "== Play in each mode beside Classic (10 s each, in pairs)"
python3 "$bench/mode_cpu.py" "${mode_rounds[@]}"

echo
echo "== The largest level the game accepts, open everywhere (10 s of play)"
limit() { sed -n "s/.*$1 = \([0-9]*\);.*/\1/p" "$source_dir/src/config/file_limits.h"; }
level_root="$work/level-root"
cp -r "$root" "$level_root"
python3 -c 'import sys; rows, cols = int(sys.argv[1]), int(sys.argv[2]); print(("0" * cols + "\n") * rows, end="")' \
  "$(limit LEVEL_MAX_ROWS)" "$(limit LEVEL_MAX_COLUMNS)" >"$level_root/logic/field"
NOMNIK_ROOT="$level_root" python3 "$bench/measure.py" "$build/nomnik" --cwd "$level_root" --mode play \
  --startup-runs 0 >"$work/level.json"
python3 "$bench/level_table.py" "$work/level.json" "$(limit LEVEL_MAX_ROWS)" "$(limit LEVEL_MAX_COLUMNS)"

if [ -x "$bench/server/run.sh" ]; then
  echo
  echo "== High-score service"
  "$bench/server/run.sh" "$build"
  python3 "$bench/server/verified_post.py" "$build"
  python3 "$bench/server/replay_flood.py" "$build"
fi

echo
echo "== Packages"
"$bench/package/run.sh" "$build"
