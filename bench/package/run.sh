#!/usr/bin/env bash
# The packages: start-up of the packaged game (its version already unpacked) beside the
# checkout build's, taken in turns in one run, and the packages' sizes.
# Usage: bench/package/run.sh BUILD_DIR (a Release tree). Needs DISPLAY.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/nomnik-bench-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target nomnik nomnik-scores nomnik_package_files >/dev/null
"$source_dir/packaging/make-packages.sh" "$build" "$work/out" >/dev/null
run=$(ls "$work"/out/*.run)
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/tree"

root="$work/root"
mkdir -p "$root/logic"
cp -r "$source_dir/src/images" "$source_dir/src/sounds" "$source_dir/src/config" "$root/"
cp "$source_dir/src/logic/field" "$root/logic/field"
export HOME=$work/home TMPDIR=$work/tmp NOMNIK_API_URL=http://127.0.0.1:9/nomnik/api
mkdir -p "$HOME" "$TMPDIR"
unset XDG_DATA_HOME

# Unpack once, so that every measured start finds its version in place.
python3 "$here/startup.py" 1 "unpack=sh $run" >/dev/null
# Nine in turns: the launchers add a few milliseconds, less than one start's noise.
result=$(cd "$root" && NOMNIK_ROOT=$root python3 "$here/startup.py" 9 \
  "checkout=$build/nomnik" "run=sh $run" "installed=$work/tree/usr/games/nomnik")

# The launchers' own time: the same packages with a program that exits at once in place of the
# game, its version unpacked in a data folder of its own.
sh "$run" --quiet --noexec --target "$work/instant-run" >/dev/null
cp /bin/true "$work/instant-run/lib/nomnik/nomnik"
"$source_dir/packaging/make-run.sh" "$work/instant-run" "$work/instant.run"
cp -r "$work/tree" "$work/instant-deb"
cp /bin/true "$work/instant-deb/usr/lib/nomnik/nomnik"
export HOME=$work/instant-home
mkdir -p "$HOME"
sh "$work/instant.run" >/dev/null 2>&1 && "$work/instant-deb/usr/games/nomnik"
cost=$(python3 "$here/launcher_cost.py" 200 /bin/true \
  "run=sh $work/instant.run" "installed=$work/instant-deb/usr/games/nomnik")

python3 - "$result" "$cost" "$run" "$deb" <<'PY'
import json, os, sys
times, cost = json.loads(sys.argv[1]), json.loads(sys.argv[2])
checkout = times["checkout"]
print(f"{'start-up to first frame (median of 9)':44} {'floor':>9} {'packaged':>9} {'ratio':>6}  target")
for name, label in (("run", "the .run, version unpacked"), ("installed", "the .deb's launcher, version unpacked")):
    print(f"{label:44} {checkout:7.0f}ms {times[name]:7.0f}ms {times[name] / checkout:5.2f}x  <= 1.20x")
print("(floor: the checkout build started directly)")
print("launcher's own time before the game starts, version unpacked (median of 200)")
for name, label in (("run", "  sh nomnik-VERSION-x86_64.run"), ("installed", "  the .deb's /usr/games/nomnik")):
    print(f"{label:44} {cost[name]:7.1f}ms")
for path in sys.argv[3:]:
    print(f"{os.path.basename(path):44} {os.path.getsize(path) / 1e6:7.1f} MB")
PY
