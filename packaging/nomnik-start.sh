#!/bin/sh
# Starts Nomnik from a tree laid out as installed (lib/nomnik beside share/games/nomnik), as
# the self-unpacking .run and the Debian package's launcher both do. The game's scores are
# kept under its base directory, so the game never runs from where it was unpacked or
# installed: its files are copied into the player's data folder when the version there
# differs, and it runs from there. The copy includes this launcher: a .run whose version is in
# place starts that copy directly (run-stub.sh.in), without unpacking itself.
#
# The data folder, $XDG_DATA_HOME/nomnik (by default ~/.local/share/nomnik):
#   versions/VERSION/     the program's files of one version, with this launcher: complete, or
#                         not there at all
#   current               link to the version in use, switched by one rename
#   images sounds config  links into current/
#   logic/                the player's (the score backup); logic/field links into current/
#   .nomnik-unpacked      tells the game that a launcher prepared this folder
#   .lock                 held while the folder is checked and refreshed
# Nothing else in the folder is the launcher's, and it never writes anything else.
# Plain sh (dash starts faster than bash): this runs on every start.
set -u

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
  if cp -R --preserve=mode,timestamps "$here/nomnik" "$here/nomnik-scores" "$here/nomnik-start.sh" \
      "$here/data-folder.sh" "$root/images" "$root/sounds" "$root/config" "$root/VERSION" "$staging/" 2>/dev/null &&
    mkdir "$staging/logic" && cp --preserve=mode,timestamps "$root/logic/field" "$staging/logic/" 2>/dev/null &&
    echo . >"$staging/nomnik.root" 2>/dev/null &&
    sync -f "$staging" && mv -T "$staging" "$target" 2>/dev/null; then
    return 0
  fi
  rm -rf "$staging"
  return 1
}

# Makes the version current with one rename, then keeps it and the one it replaced.
switch_to_version() {
  local previous="$1" link="$data/.current.$$" old
  ln -s "versions/$version" "$link" 2>/dev/null && mv -T "$link" "$data/current" 2>/dev/null || {
    rm -f "$link"
    return 1
  }
  for old in "$data"/versions/* "$data"/versions/.incoming.*; do
    [ -e "$old" ] || continue
    case ${old##*/} in "$version" | "$previous") ;; *) rm -rf "$old" ;; esac
  done
}

# The base directory's own entries; whatever already stands there is left alone.
link_base_directory() {
  local folder
  for folder in images sounds config; do
    [ -e "$data/$folder" ] || [ -L "$data/$folder" ] || ln -s "current/$folder" "$data/$folder" || return 1
  done
  mkdir -p "$data/logic" || return 1
  [ -e "$data/logic/field" ] || [ -L "$data/logic/field" ] || ln -s ../current/logic/field "$data/logic/field" || return 1
  [ -f "$data/.nomnik-unpacked" ] || : >"$data/.nomnik-unpacked"
}

# In place already: a refresh running at the same time could only switch to a version just as
# complete as this one.
in_place() {
  local installed="" folder
  read -r installed 2>/dev/null <"$data/current/VERSION"
  [ "$installed" = "$version" ] && [ -w "$data" ] && [ -f "$data/.nomnik-unpacked" ] && [ -d "$data/logic" ] || return 1
  for folder in images sounds config logic/field; do
    [ -e "$data/$folder" ] || [ -L "$data/$folder" ] || return 1
  done
}

if ! in_place; then
  # "command": a failed redirection of a plain exec would end sh at once, without our message.
  if ! mkdir -p "$data/versions" 2>/dev/null || ! [ -w "$data" ] || ! { command exec 9>>"$data/.lock"; } 2>/dev/null; then
    fail "cannot write to the data folder $data"
  fi
  flock -w 300 9 || fail "another Nomnik kept $data locked for 5 minutes"
  installed=""
  read -r installed 2>/dev/null <"$data/current/VERSION"
  if [ "$installed" != "$version" ]; then
    unpack_version || fail "cannot unpack Nomnik $version into $data (is the disk full?); nothing was changed"
    switch_to_version "$installed" || fail "cannot switch $data to Nomnik $version (is the disk full?); nothing was changed"
  fi
  link_base_directory 2>/dev/null || fail "cannot prepare the data folder $data (is the disk full?)"
  exec 9>&-
fi

cd "$data" || fail "cannot enter $data"
NOMNIK_UNPACK_DIR=$data exec "$data/versions/$version/nomnik" "$@"
