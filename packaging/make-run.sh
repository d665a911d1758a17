#!/usr/bin/env bash
# Packs an installed program tree (lib/nomnik, share/games/nomnik) into a self-unpacking .run
# that starts the game through the tree's launcher. SHA-256 alone guards the payload: a cut or
# damaged file is refused before anything is unpacked.
# Usage: make-run.sh TREE OUTPUT.run
set -euo pipefail
tree=$1 run=$2
version=$(head -n1 "$tree/share/games/nomnik/VERSION")
makeself --quiet --nox11 --sha256 --nomd5 --nocrc --noprogress --tar-quietly \
  "$tree" "$run" "Nomnik $version" ./lib/nomnik/nomnik-start.sh >/dev/null
