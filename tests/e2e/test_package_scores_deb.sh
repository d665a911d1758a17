#!/usr/bin/env bash
# The hosts' package nomnik-scores: lintian finds nothing to fix, no hardening-* tag either; unpacked with dpkg-deb -x,
# its template unit verifies and is sealed (systemd-analyze), its program serves and takes the
# host's commands with the shipped settings, and its HAProxy example is valid.
source "$(dirname "$0")/package_lib.sh"

DEB=$(package_file 'nomnik-scores_*_amd64.deb')
TREE=$E2E_TMP/tree
SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; stop_session; cleanup' EXIT

lintian_report "$DEB"
no_hardening_tags
if grep -q '^[EW]:' "$E2E_TMP/lintian.out"; then fail "lintian: $(grep '^[EW]:' "$E2E_TMP/lintian.out")"; fi

dpkg-deb -x "$DEB" "$TREE"
for file in usr/bin/nomnik-scores lib/systemd/system/nomnik-scores@.service etc/nomnik-scores/nomnik-scores.conf \
  usr/share/doc/nomnik-scores/examples/haproxy.cfg usr/share/doc/nomnik-scores/examples/setup-postgresql.sh \
  usr/share/doc/nomnik-scores/copyright usr/share/man/man1/nomnik-scores.1.gz; do
  [ -f "$TREE/$file" ] || fail "the package lacks /$file"
done
depends=$(dpkg-deb -f "$DEB" Depends)
for needed in adduser libsqlite3-0 libpqxx; do [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"; done
dpkg-deb --ctrl-tarfile "$DEB" | tar -xO ./conffiles | grep -qx /etc/nomnik-scores/nomnik-scores.conf ||
  fail "the settings are not a conffile"
dpkg-deb --ctrl-tarfile "$DEB" | tar -xO ./postinst | grep -q 'adduser --system' || fail "no system user is made"
for script in postinst prerm postrm; do dpkg-deb --ctrl-tarfile "$DEB" | tar -xO "./$script" | sh -n || fail "$script"; done
sh -n "$TREE/usr/share/doc/nomnik-scores/examples/setup-postgresql.sh" || fail "setup-postgresql.sh"

# One instance of the template, its program the unpacked one; systemd itself checks it.
UNIT=$E2E_TMP/units/nomnik-scores@8081.service
mkdir -p "$(dirname "$UNIT")"
sed "s|^ExecStart=/usr/bin/nomnik-scores |ExecStart=$TREE/usr/bin/nomnik-scores |" \
  "$TREE/lib/systemd/system/nomnik-scores@.service" >"$UNIT"
grep -q "^ExecStart=$TREE" "$UNIT" || fail "the unit does not start /usr/bin/nomnik-scores"
verify=$(systemd-analyze verify --man=no "$UNIT" 2>&1) || fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
exposure=$(systemd-analyze security --offline=yes --no-pager "$UNIT" 2>&1 |
  sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
[ -n "$exposure" ] || fail "no exposure level"
awk -v level="$exposure" 'BEGIN { exit !(level <= 2.0) }' || fail "exposure $exposure is above 2.0"

# The program with the shipped settings (its database moved to a temporary folder).
set -a
. "$TREE/etc/nomnik-scores/nomnik-scores.conf"
set +a
NOMNIK_DB=$E2E_TMP/scores.db
"$TREE/usr/bin/nomnik-scores" --host "$NOMNIK_HOST" --port 0 --db "$NOMNIK_DB" $NOMNIK_OPTIONS >"$E2E_TMP/service.out" &
SERVICE_PID=$!
for _ in $(seq 100); do grep -q '^listening on' "$E2E_TMP/service.out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$E2E_TMP/service.out")
[ -n "$port" ] || fail "the unpacked program does not serve: $(cat "$E2E_TMP/service.out")"
# As shipped, every score is checked: a bare one is refused, and games are handed out.
python3 - "$port" <<'PY' || fail "the unpacked program does not check scores"
import json, sys, urllib.error, urllib.request
base = f"http://127.0.0.1:{sys.argv[1]}/nomnik/api"
def post(path, body):
    request = urllib.request.Request(base + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=5) as reply:
            return reply.status, json.load(reply)
    except urllib.error.HTTPError as refused:
        return refused.code, json.load(refused)
status, _ = post("/scores", {"name": "Ann", "score": 70})
if status != 422:
    sys.exit(f"a bare score got {status}")
status, game = post("/games", {})
sys.exit(0 if status == 200 and len(game["seed"]) == 16 else f"a game: {status} {game}")
PY
# The browser's pages are inside the program: the play page names its wasm by version.
python3 - "$port" <<'PY' || fail "the unpacked program does not serve the play page"
import re, sys, urllib.request
base = f"http://127.0.0.1:{sys.argv[1]}"
with urllib.request.urlopen(base + "/nomnik/play", timeout=5) as reply:
    page = reply.read().decode()
    if "frame-ancestors 'none'" not in reply.headers["Content-Security-Policy"]:
        sys.exit("the play page has no policy")
wasm = re.search(r'"(/nomnik/web/nomnik_rules\.wasm\?v=[0-9a-f]{16})"', page)
if not wasm:
    sys.exit("the play page names no versioned wasm")
with urllib.request.urlopen(base + wasm.group(1), timeout=5) as reply:
    if reply.headers["Content-Type"] != "application/wasm" or reply.read(4) != b"\0asm":
        sys.exit("the wasm is not served as such")
PY
python3 - "$NOMNIK_DB" <<'PY' || fail "cannot add a row for the host's commands"
import sqlite3, sys
with sqlite3.connect(sys.argv[1]) as connection:
    connection.execute("INSERT INTO submissions (player, score) VALUES ('Ann', 70)")
PY
"$TREE/usr/bin/nomnik-scores" list --db "$NOMNIK_DB" | grep -q ' Ann$' || fail "list does not show the row"
"$TREE/usr/bin/nomnik-scores" hide --db "$NOMNIK_DB" 1 --reason test | grep -qx 'row 1 hidden' || fail "hide"
"$TREE/usr/bin/nomnik-scores" backup --db "$NOMNIK_DB" "$E2E_TMP/backup.db" >/dev/null || fail "backup"
kill -TERM "$SERVICE_PID"
wait "$SERVICE_PID" || fail "the program did not stop cleanly"
SERVICE_PID=""

# The example with a certificate at the path it leaves to the host.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout "$E2E_TMP/key.pem" \
  -out "$E2E_TMP/certificate.pem" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
cat "$E2E_TMP/certificate.pem" "$E2E_TMP/key.pem" >"$E2E_TMP/nomnik-scores.pem"
grep -q 'ssl crt /etc/haproxy/certs/nomnik-scores.pem' "$TREE/usr/share/doc/nomnik-scores/examples/haproxy.cfg" ||
  fail "the HAProxy example does not end TLS"
sed "s|/etc/haproxy/certs/nomnik-scores.pem|$E2E_TMP/nomnik-scores.pem|" \
  "$TREE/usr/share/doc/nomnik-scores/examples/haproxy.cfg" >"$E2E_TMP/haproxy.cfg"
haproxy -c -f "$E2E_TMP/haproxy.cfg" >"$E2E_TMP/haproxy.out" 2>&1 ||
  fail "the HAProxy example: $(cat "$E2E_TMP/haproxy.out")"
echo "package nomnik-scores deb: ok"
