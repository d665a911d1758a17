#!/usr/bin/env bash
# Where the build time of make run and make test goes. Copies the checkout as it is (changes
# not yet committed included) into two new folders and builds make test's trees in each with a
# private ccache: cold in the first (a new machine: empty cache), warm in the second (a fresh
# clone on a machine that built Nomnik before), then once more in the second after a one-line
# change to a source every tree compiles. Every compile and link is timed; CPU is user + sys
# of it and its children, which is what counts on a machine shared with other work.
# Prints the table, then the ten files and the ten headers that cost the cold build most.
#
#   tools/build-times.sh [--jobs N] [--keep] [--cold] [--only STEP...]
#
# STEP: run, optimised, sanitizer, fuzz (default: all, in that order). --keep leaves the
# folders in /tmp for a closer look; --cold builds only the cold phase (half the CPU).
set -uo pipefail
export PATH="/usr/bin:/bin:$PATH"

jobs=$(nproc)
keep=0
cold_only=0
steps=(run optimised sanitizer fuzz)
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --cold) cold_only=1; shift ;;
    --only) shift; steps=("$@"); break ;;
    *) echo "usage: $0 [--jobs N] [--keep] [--cold] [--only STEP...]" >&2; exit 2 ;;
  esac
done
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/nomnik-build-times.XXXXXX)
[ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT
echo "working in $work" >&2

# What each step configures and builds: the same trees and targets as tests/run-all.sh (and
# make run, which builds its two programs in the optimised tree first).
step_tree() {
  case $1 in run | optimised) echo build ;; sanitizer) echo build-asan ;; fuzz) echo build-fuzz ;; esac
}
step_configure() {
  case $1 in
    run | optimised) echo -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
    sanitizer) echo -DCMAKE_BUILD_TYPE=Debug -DNOMNIK_SANITIZE=ON ;;
    fuzz) echo -DNOMNIK_FUZZ=ON ;;
  esac
}
step_targets() {
  case $1 in
    run) echo nomnik nomnik-scores ;;
    optimised) echo nomnik nomnik-scores nomnik-replay-tool e2e_pixels nomnik_package_files nomnik_rules_wasm ;;
    sanitizer) echo nomnik_tests nomnik_server_tests nomnik_server_postgres_tests ;;
    fuzz) echo fuzz_targets nomnik-replay-tool ;;
  esac
}

# The timer every compile and link runs under: one line per file, CPU and wall seconds.
cat >"$work/timer" <<'EOF'
#!/usr/bin/env bash
source= target=
prev=
for arg; do
  case $prev in -c) source=$arg ;; -o) target=$arg ;; esac
  prev=$arg
done
times=$(mktemp)
/usr/bin/time -f '%U %S %e' -o "$times" "$@"
status=$?
read -r user sys wall < <(tail -n 1 "$times")
rm -f "$times"
printf '%s\t%s\t%s\t%s\n' "$(echo "$user + $sys" | bc)" "$wall" "${source:-link}" "$PWD/$target" >>"$NOMNIK_TIMES_LOG"
exit $status
EOF
chmod +x "$work/timer"

# The checkout as it is now, without build trees or ignored files.
copy_checkout() {
  mkdir -p "$1"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -C "$1" -xf -
}
copy_checkout "$work/a"
[ "$cold_only" -eq 1 ] || copy_checkout "$work/b"
export CCACHE_DIR=$work/ccache
mkdir -p "$CCACHE_DIR"

# measure PHASE COPY STEP: configures and builds one step, adds "PHASE STEP CPU WALL" to the table.
measure() {
  local phase=$1 copy=$2 step=$3 tree times
  tree=$(step_tree "$step")
  times=$(mktemp)
  export NOMNIK_TIMES_LOG=$work/files-$phase.tsv
  # shellcheck disable=SC2046
  (cd "$copy" &&
    /usr/bin/time -f '%U %S %e' -o "$times" bash -c "
      $([ "$step" = fuzz ] && echo 'export CXX=clang++;')
      cmake -S . -B $tree $(step_configure "$step") -DNOMNIK_COMPILE_TIMER=$work/timer >/dev/null &&
      cmake --build $tree -j $jobs --target $(step_targets "$step") >/dev/null") ||
    { echo "build failed: $phase $step (in $copy)" >&2; keep=1; trap - EXIT; exit 1; }
  read -r user sys wall < <(tail -n 1 "$times")
  rm -f "$times"
  printf '%s\t%s\t%s\t%s\n' "$phase" "$step" "$(echo "$user + $sys" | bc)" "$wall" >>"$work/table.tsv"
  echo "  $phase $step: $(echo "$user + $sys" | bc) CPU-s, $wall s wall" >&2
}

for step in "${steps[@]}"; do measure cold "$work/a" "$step"; done
if [ "$cold_only" -eq 0 ]; then
  for step in "${steps[@]}"; do measure warm "$work/b" "$step"; done
  # One line added to a file that the rules, and so every tree, compile.
  echo '// one more line' >>"$work/b/src/rules/simulation.cpp"
  for step in "${steps[@]}"; do measure change "$work/b" "$step"; done
fi

# The headers: every <header> our sources name, counted in the cold build's dependency files,
# each compiled alone with the flags of a file that includes it.
python3 - "$work" <<'EOF'
import collections, json, os, re, shlex, subprocess, sys, tempfile

work = sys.argv[1]
rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(work, "table.tsv"))]
table = collections.OrderedDict()
for phase, step, cpu, wall in rows:
    table.setdefault(step, {})[phase] = (float(cpu), float(wall))
phases = [p for p in ("cold", "warm", "change") if any(p in by_phase for by_phase in table.values())]
print("%-12s" % "step" + "".join("%22s" % (p + " CPU-s / wall s") for p in phases))
total = {p: [0.0, 0.0] for p in phases}
for step, by_phase in table.items():
    cells = ""
    for p in phases:
        cpu, wall = by_phase.get(p, (0.0, 0.0))
        total[p][0] += cpu
        total[p][1] += wall
        cells += "%22s" % ("%.1f / %.1f" % (cpu, wall))
    print("%-12s" % step + cells)
print("%-12s" % "all" + "".join("%22s" % ("%.1f / %.1f" % tuple(total[p])) for p in phases))
print("(steps run one after another at the same -j; make test runs its trees side by side)")

copy = os.path.join(work, "a")
files = []
for line in open(os.path.join(work, "files-cold.tsv")):
    cpu, wall, source, target = line.rstrip("\n").split("\t")
    tree = os.path.relpath(target, copy).split(os.sep)[0] if target.startswith(copy) else "?"
    name = os.path.relpath(source, copy) if source != "link" else "link " + os.path.basename(target)
    files.append((float(cpu), tree, name))
files.sort(reverse=True)
compiles = [f for f in files if not f[2].startswith("link ")]
links = [f for f in files if f[2].startswith("link ")]
print("\ncold: %d compiles, %.1f CPU-s; %d links, %.1f CPU-s" % (
    len(compiles), sum(f[0] for f in compiles), len(links), sum(f[0] for f in links)))
by_tree = collections.defaultdict(float)
for cpu, tree, name in compiles:
    by_tree[tree] += cpu
print("compiles by tree: " + ", ".join("%s %.1f" % kv for kv in sorted(by_tree.items())))
print("\nslowest files (cold, CPU-s):")
for cpu, tree, name in files[:10]:
    print("%8.1f  %-11s %s" % (cpu, tree, name))

# Dependency files of the cold build: which headers each object read.
deps = {}
for root, _, names in os.walk(copy):
    for name in names:
        if name.endswith(".o.d"):
            text = open(os.path.join(root, name), errors="replace").read().replace("\\\n", " ")
            deps[os.path.join(root, name)] = set(text.split(":", 1)[-1].split())
commands = {}
for tree in ("build-asan", "build", "build-fuzz"):
    path = os.path.join(copy, tree, "compile_commands.json")
    if os.path.exists(path):
        for entry in json.load(open(path)):
            args = shlex.split(entry["command"])
            if "-o" in args:
                output = args[args.index("-o") + 1]
                commands[os.path.normpath(os.path.join(entry["directory"], output)) + ".d"] = entry
named = set()
for root in ("src", "server", "tests", "tools", "fuzz", "bench"):
    for folder, _, names in os.walk(os.path.join(copy, root)):
        for name in names:
            if name.endswith((".cpp", ".h", ".hpp")):
                text = open(os.path.join(folder, name), errors="replace").read()
                named.update(re.findall(r"#include <([^>]+)>", text))
counted = []
for header in named:
    users = [d for d, paths in deps.items() if any(p.endswith("/" + header) for p in paths)]
    if len(users) >= 2:
        counted.append((len(users), header, users))
counted.sort(reverse=True)

def alone(header, users):
    # The flags of a sanitizer-tree file when there is one: that tree is make test's longest.
    users = sorted(users, key=lambda d: "/build-asan/" not in d)
    for user in users:
        entry = commands.get(os.path.normpath(user))
        if entry is None:
            continue
        args = shlex.split(entry["command"])
        kept, skip = [], False
        for i, arg in enumerate(args):
            if skip:
                skip = False
                continue
            if arg in ("-o", "-c", "-MF", "-MT"):
                skip = True
                continue
            if arg in ("-MD", "-MMD") or arg.startswith("-include") or arg.endswith("cmake_pch.hxx"):
                continue
            kept.append(arg)
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=work, delete=False) as source:
            source.write("#include <%s>\n" % header)
        before = os.times()
        subprocess.run(kept + ["-c", source.name, "-o", os.devnull], cwd=entry["directory"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = os.times()
        os.unlink(source.name)
        return (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return None

measured = []
for count, header, users in counted:
    seconds = alone(header, users)
    if seconds is not None:
        measured.append((seconds * count, seconds, count, header))
measured.sort(reverse=True)
print("\nheaders that cost most (cold; compiled alone with a user's flags, times the files that read it;")
print("headers include each other, so the column does not add up):")
print("%8s %8s %6s  %s" % ("CPU-s", "alone", "files", "header"))
for cost, seconds, count, header in measured[:10]:
    print("%8.1f %8.2f %6d  %s" % (cost, seconds, count, header))
EOF
