#!/bin/sh
# The first lines of the .run, before makeself's own. When this very version already stands
# in the player's data folder, they start the launcher copied there at once: the payload is
# then not needed, so it is neither checked nor unpacked. A version folder appears only by a
# rename once complete, so finding its launcher means the version is complete. Otherwise
# makeself's part below checks the payload, unpacks it and runs the launcher, which copies the
# version into place. Builtins only: this runs on every start.
nomnik_version=@VERSION@
@DATA_FOLDER@
nomnik_start=${nomnik_data:+$nomnik_data/versions/$nomnik_version/nomnik-start.sh}
# Arguments starting with "-" are makeself's options and stay its own; the game's arguments come
# first or after "--", as makeself passes them on.
case ${1-} in
--)
  if [ -x "$nomnik_start" ]; then
    shift
    exec "$nomnik_start" "$@"
  fi
  ;;
-*) ;;
*) if [ -x "$nomnik_start" ]; then exec "$nomnik_start" "$@"; fi ;;
esac
unset nomnik_version nomnik_data nomnik_start
