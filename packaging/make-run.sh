#!/usr/bin/env bash
# Packs an installed program tree (lib/nomnik, share/games/nomnik) into a self-unpacking .run
# that starts the game through the tree's launcher. SHA-256 alone guards the payload: a cut or
# damaged file is refused before anything is unpacked. In front of makeself's header go our
# first lines (run-stub.sh.in), which start a version already in the player's data folder at once.
# Usage: make-run.sh TREE OUTPUT.run
set -euo pipefail
packaging=$(cd "$(dirname "$0")" && pwd)
tree=$1 run=$2
version=$(head -n1 "$tree/share/games/nomnik/VERSION")
# The version becomes shell code and a folder name in the .run's first lines.
case $version in '' | .* | *[!0-9A-Za-z.+~-]*)
  echo "make-run.sh: bad version '$version' in $tree" >&2
  exit 1
  ;;
esac
export NOMNIK_MAKESELF_HEADER=/usr/share/makeself/makeself-header.sh
if [ ! -f "$NOMNIK_MAKESELF_HEADER" ]; then
  echo "make-run.sh: no $NOMNIK_MAKESELF_HEADER (package makeself)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NOMNIK_RUN_STUB=$work/stub.sh
sed -e "s/@VERSION@/$version/" -e "/^@DATA_FOLDER@\$/{r $packaging/data-folder.sh" -e 'd}' \
  "$packaging/run-stub.sh.in" >"$NOMNIK_RUN_STUB"
makeself --quiet --nox11 --sha256 --nomd5 --nocrc --noprogress --tar-quietly \
  --header "$packaging/run-header.sh" \
  "$tree" "$run" "Nomnik $version" ./lib/nomnik/nomnik-start.sh >/dev/null
