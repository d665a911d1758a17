#!/bin/sh
# Starts Nomnik from a tree laid out as installed (lib/nomnik beside share/games/nomnik), as
# the self-unpacking .run and the Debian package's launcher both do. The game's scores are
# kept under its base directory, the player's data folder, which links to the program's files.
# The .run unpacks into a temporary folder, so its files are copied into the data folder when
# the version there differs, and the game runs from that copy. The copy includes this
# launcher: a .run whose version is in place starts that copy directly (run-stub.sh.in),
# without unpacking itself. The Debian package's launcher sets NOMNIK_RUN_IN_PLACE: its tree
# stays where the package put it, the data folder links to it and holds no program at all,
# so removing the package leaves nothing runnable behind.
#
# The data folder, $XDG_DATA_HOME/nomnik (by default ~/.local/share/nomnik):
#   versions/VERSION/     the program's files of one version, with this launcher: complete, or
#                         not there at all (a .run's copy; none for the Debian package)
#   current               link to the version in use (or to the installed tree), switched by
#                         one rename
#   images sounds config levels  links into current/
#   logic/                the player's (the score backup); logic/field links into current/
#   .nomnik-unpacked      tells the game that a launcher prepared this folder
#   .lock                 held while the folder is checked and refreshed
# Nothing else in the folder is the launcher's, and it never writes anything else.
# Plain sh (dash starts faster than bash): this runs on every start.
set -u
run_in_place=${NOMNIK_RUN_IN_PLACE-}
unset NOMNIK_RUN_IN_PLACE

fail() {
  echo "nomnik: $*" >&2
  exit 1
}

# Builtins only until the game starts, when its version is already in place: this runs on
# every start.
case $0 in */*) ;; *) fail "start me by a path, not by name" ;; esac
cd -P "${0%/*}" 2>/dev/null && here=$PWD || fail "cannot enter ${0%/*}"
read -r way <"$here/nomnik.root" && cd -P "$here/$way" 2>/dev/null && root=$PWD ||
  fail "the program's files are missing beside $here"
read -r version <"$root/VERSION" || fail "no VERSION in $root"
case $version in '' | .* | *[!0-9A-Za-z.+~-]*) fail "bad version '$version' in $root/VERSION" ;; esac

# "." of a missing file would end sh at once, without our message.
[ -r "$here/data-folder.sh" ] || fail "the program's files are missing beside $here"
. "$here/data-folder.sh"
data=$nomnik_data
[ -n "$data" ] || fail "no data folder: neither HOME nor XDG_DATA_HOME is set"

# The program's files of this version, copied beside the others and renamed into place once
# complete: a copy cut short by a full disk or a crash never becomes a version.
unpack_version() {
  local target="$data/versions/$version" staging
  [ -d "$target" ] && return 0
  staging=$(mktemp -d "$data/versions/.incoming.XXXXXX" 2>/dev/null) || return 1
  if cp -R --preserve=mode,timestamps "$here/nomnik" "$here/nomnik-start.sh" \
      "$here/data-folder.sh" "$root/images" "$root/sounds" "$root/config" "$root/levels" "$root/VERSION" "$staging/" 2>/dev/null &&
    mkdir "$staging/logic" && cp --preserve=mode,timestamps "$root/logic/field" "$staging/logic/" 2>/dev/null &&
    echo . >"$staging/nomnik.root" 2>/dev/null &&
    sync -f "$staging" && mv -T "$staging" "$target" 2>/dev/null; then
    return 0
  fi
  rm -rf "$staging"
  return 1
}

# Makes the folder current with one rename.
point_current_to() {
  local link="$data/.current.$$"
  ln -s "$1" "$link" 2>/dev/null && mv -T "$link" "$data/current" 2>/dev/null || {
    rm -f "$link"
    return 1
  }
}

# Makes the version current, then keeps it and the one it replaced.
switch_to_version() {
  local previous="$1" old
  point_current_to "versions/$version" || return 1
  for old in "$data"/versions/* "$data"/versions/.incoming.*; do
    [ -e "$old" ] || continue
    case ${old##*/} in "$version" | "$previous") ;; *) rm -rf "$old" ;; esac
  done
}

# The installed tree becomes current; copies of programs made by earlier starts go.
switch_to_installed_tree() {
  point_current_to "$root" || return 1
  rm -rf "$data/versions"
}

# The base directory's own entries; whatever already stands there is left alone.
link_base_directory() {
  local folder
  for folder in images sounds config levels; do
    [ -e "$data/$folder" ] || [ -L "$data/$folder" ] || ln -s "current/$folder" "$data/$folder" || return 1
  done
  mkdir -p "$data/logic" || return 1
  [ -e "$data/logic/field" ] || [ -L "$data/logic/field" ] || ln -s ../current/logic/field "$data/logic/field" || return 1
  [ -f "$data/.nomnik-unpacked" ] || : >"$data/.nomnik-unpacked"
}

# What current must lead to, and where the programs run from.
if [ -n "$run_in_place" ]; then
  target=$root programs=$here
else
  target=$data/versions/$version programs=$target
fi

# In place already: a refresh running at the same time could only switch to a version just as
# complete as this one.
in_place() {
  local folder
  [ "$data/current" -ef "$target" ] && [ -w "$data" ] && [ -f "$data/.nomnik-unpacked" ] && [ -d "$data/logic" ] || return 1
  for folder in images sounds config levels logic/field; do
    [ -e "$data/$folder" ] || [ -L "$data/$folder" ] || return 1
  done
}

if ! in_place; then
  # "command": a failed redirection of a plain exec would end sh at once, without our message.
  if ! mkdir -p "$data" 2>/dev/null || ! [ -w "$data" ] || ! { command exec 9>>"$data/.lock"; } 2>/dev/null; then
    fail "cannot write to the data folder $data"
  fi
  flock -w 300 9 || fail "another Nomnik kept $data locked for 5 minutes"
  if [ -n "$run_in_place" ]; then
    [ "$data/current" -ef "$target" ] || switch_to_installed_tree ||
      fail "cannot switch $data to the installed Nomnik $version (is the disk full?)"
  elif ! [ "$data/current" -ef "$target" ]; then
    installed=""
    read -r installed 2>/dev/null <"$data/current/VERSION"
    mkdir -p "$data/versions" 2>/dev/null || fail "cannot write to the data folder $data"
    unpack_version || fail "cannot unpack Nomnik $version into $data (is the disk full?); nothing was changed"
    switch_to_version "$installed" || fail "cannot switch $data to Nomnik $version (is the disk full?); nothing was changed"
  fi
  link_base_directory 2>/dev/null || fail "cannot prepare the data folder $data (is the disk full?)"
  exec 9>&-
fi

cd "$data" || fail "cannot enter $data"
NOMNIK_UNPACK_DIR=$data exec "$programs/nomnik" "$@"
