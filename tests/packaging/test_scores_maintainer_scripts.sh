#!/usr/bin/env bash
# The hosts' package's maintainer scripts as dpkg runs them, with systemd's tools replaced by
# stubs that record their calls: an upgrade restarts the running instances (try-restart, one by
# one), a first install restarts nothing, a removal stops every instance, an upgrade's prerm
# stops none. They run in a mount namespace of their own where /run/systemd/system exists.
source "$(dirname "$0")/lib.sh"
scripts=$source_dir/packaging/scores

if ! unshare --mount true 2>/dev/null; then
  echo "SKIP: no mount namespace here (unshare --mount)"
  exit 0
fi

stubs=$work/stubs
calls=$work/calls
mkdir -p "$stubs"
# systemctl lists two running instances; every other call is only recorded.
cat >"$stubs/systemctl" <<'STUB'
#!/bin/sh
echo "systemctl $*" >>"$CALLS"
case "$*" in *list-units*) printf '%s\n' 'nomnik-scores@8081.service loaded active running Nomnik' \
  'nomnik-scores@8082.service loaded active running Nomnik' ;; esac
STUB
for tool in deb-systemd-invoke adduser install; do
  printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$tool" >"$stubs/$tool"
done
chmod +x "$stubs"/*

# run SCRIPT ARGS...: the script as dpkg would call it; prints the calls it made.
run() {
  : >"$calls"
  CALLS=$calls PATH=$stubs:$PATH unshare --mount sh -c \
    'mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/system && exec sh "$0" "$@"' "$scripts/$1" "${@:2}" ||
    fail "$1 $* failed"
  grep -E '^(deb-systemd-invoke|systemctl --system daemon-reload)' "$calls" | tr '\n' ';'
}

case_name="first install"
expect_eq "$(run postinst configure)" "systemctl --system daemon-reload;" "calls"
grep -q '^adduser --system' "$calls" || fail "no system user is made"

case_name="upgrade"
expect_eq "$(run postinst configure 1.0.0)" \
  "systemctl --system daemon-reload;deb-systemd-invoke try-restart nomnik-scores@8081.service;deb-systemd-invoke try-restart nomnik-scores@8082.service;" \
  "calls"

case_name="removal"
expect_eq "$(run prerm remove)" \
  "deb-systemd-invoke stop nomnik-scores@8081.service;deb-systemd-invoke stop nomnik-scores@8082.service;" "calls"

case_name="upgrade's prerm"
expect_eq "$(run prerm upgrade 1.1.0)" "" "calls"

finish "scores maintainer scripts"
