#!/usr/bin/env bash
# make package: the Debian package (CPack), the self-unpacking .run (makeself) and the hosts'
# package nomnik-scores (dpkg-deb) from a configured and built tree, all into OUT_DIR.
# Usage: make-packages.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d "$build/packaging-work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# CPack takes the longest (shared-library dependencies, compression): it runs beside the other two.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) &
cpack_pid=$!

# The .run carries the program's part of the same install, unpacks into a temporary folder,
# and its launcher copies it into the player's data folder.
cmake --install "$build" --prefix "$work/run" --component program --strip >/dev/null
version=$(head -n1 "$work/run/share/games/nomnik/VERSION")
run=$out/nomnik-$version-$(uname -m).run
"$(dirname "$0")/make-run.sh" "$work/run" "$run"
# The hosts' package: the service alone, with its unit and examples.
scores_deb=$("$(dirname "$0")/scores/make-deb.sh" "$build" "$version" "$out")

wait "$cpack_pid" || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/deb/*.deb)
cp "$deb" "$out/"
echo "$out/${deb##*/}"
echo "$run"
echo "$scores_deb"
