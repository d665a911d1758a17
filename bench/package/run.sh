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
# The game's package; the hosts' one (nomnik-scores_*.deb) sits beside it.
deb=$(ls "$work"/out/nomnik_*.deb)
dpkg-deb -x "$deb" "$work/tree"

root="$work/root"
mkdir -p "$root/logic"
cp -r "$source_dir/src/images" "$source_dir/src/sounds" "$source_dir/src/config" "$root/"
cp "$source_dir/src/logic/field" "$root/logic/field"
export HOME=$work/home TMPDIR=$work/tmp NOMNIK_API_URL=http://127.0.0.1:9/nomnik/api
mkdir -p "$HOME" "$TMPDIR"
unset XDG_DATA_HOME

# Each launcher keeps its version in a data folder of its own: the .run and the .deb of one
# version taking turns in one folder replace each other's copy on every start.
# in_home NAME COMMAND...: runs the command with HOME=$work/home-NAME.
in_home() {
  local name=$1
  shift
  mkdir -p "$work/home-$name"
  HOME=$work/home-$name "$@"
}
# Unpack once, so that every measured start finds its version in place; then nine starts of
# each launcher in turns with the checkout build: the launchers add a few milliseconds, less
# than one start's noise.
result=$(cd "$root" && for way in "run=sh $run" "installed=$work/tree/usr/games/nomnik"; do
  in_home "${way%%=*}" python3 "$here/startup.py" 1 "warm=${way#*=}" >/dev/null
  NOMNIK_ROOT=$root in_home "${way%%=*}" python3 "$here/startup.py" 9 "checkout=$build/nomnik" "$way"
done | python3 -c '
import json, sys
times = {}
for line in sys.stdin:
    pair = json.loads(line)
    checkout = pair.pop("checkout")
    for name, ms in pair.items():
        times[name], times[name + "_floor"] = ms, checkout
print(json.dumps(times))')

# The launchers' own time: the same packages with a program that exits at once in place of the
# game, its version unpacked in a data folder of its own.
sh "$run" --quiet --noexec --target "$work/instant-run" >/dev/null
cp /bin/true "$work/instant-run/lib/nomnik/nomnik"
"$source_dir/packaging/make-run.sh" "$work/instant-run" "$work/instant.run"
cp -r "$work/tree" "$work/instant-deb"
cp /bin/true "$work/instant-deb/usr/lib/nomnik/nomnik"
cost=$(for way in "run=sh $work/instant.run" "installed=$work/instant-deb/usr/games/nomnik"; do
  # shellcheck disable=SC2086 # the command is split on blanks, as the measuring script does
  in_home "instant-${way%%=*}" ${way#*=} >/dev/null 2>&1
  in_home "instant-${way%%=*}" python3 "$here/launcher_cost.py" 200 /bin/true "$way"
done | python3 -c 'import json, sys; print(json.dumps({k: v for line in sys.stdin for k, v in json.loads(line).items()}))')

python3 - "$result" "$cost" "$run" "$deb" <<'PY'
import json, os, sys
times, cost = json.loads(sys.argv[1]), json.loads(sys.argv[2])
print(f"{'start-up to first frame (median of 9)':44} {'floor':>9} {'packaged':>9} {'ratio':>6}  target")
for name, label in (("run", "the .run, version unpacked"), ("installed", "the .deb's launcher, version unpacked")):
    checkout = times[name + "_floor"]
    print(f"{label:44} {checkout:7.0f}ms {times[name]:7.0f}ms {times[name] / checkout:5.2f}x  <= 1.20x")
print("(floor: the checkout build started directly, in turns with each)")
print("launcher's own time before the game starts, version unpacked (median of 200)")
for name, label in (("run", "  sh nomnik-VERSION-x86_64.run"), ("installed", "  the .deb's /usr/games/nomnik")):
    print(f"{label:44} {cost[name]:7.1f}ms")
for path in sys.argv[3:]:
    print(f"{os.path.basename(path):44} {os.path.getsize(path) / 1e6:7.1f} MB")
PY
