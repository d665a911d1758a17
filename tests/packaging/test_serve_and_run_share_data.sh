#!/usr/bin/env bash
# make serve (tools/serve.sh) and make run (tools/run-with-service.sh) give their service the
# same database, in the player's data folder, whatever the environment says it is; make serve
# passes its port on. Fake programs: the service records its arguments and answers the
# wrapper's readiness check; the game exits at once.
source "$(dirname "$0")/lib.sh"

fake=$work/bin
mkdir -p "$fake"
cat >"$fake/service" <<'SERVICE'
#!/usr/bin/env python3
import http.server, os, sys
arguments = sys.argv[1:]
with open(os.environ["SERVICE_LOG"], "a") as log:
    print(" ".join(arguments), file=log)
if os.environ.get("SERVICE_ONLY_RECORDS"):
    sys.exit(0)
class Scores(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
    def log_message(self, *_):
        pass
port = int(arguments[arguments.index("--port") + 1])
http.server.HTTPServer(("127.0.0.1", port), Scores).serve_forever()
SERVICE
printf '#!/bin/sh\nexit 0\n' >"$fake/game"
chmod +x "$fake/service" "$fake/game"

# The value of FLAG in the last line of the log.
flag() { awk -v flag="$1" '{ for (i = 1; i < NF; ++i) if ($i == flag) value = $(i + 1) } END { print value }' "$SERVICE_LOG"; }

# name | XDG_DATA_HOME (- for unset) | the data folder both must use
while IFS='|' read -r case_name xdg expected; do
  home=$work/$case_name/home
  mkdir -p "$home"
  expected=${expected//HOME/$home}
  export HOME=$home SERVICE_LOG=$work/$case_name/service.log
  if [ "$xdg" = - ]; then unset XDG_DATA_HOME; else export XDG_DATA_HOME=${xdg//HOME/$home}; fi
  unset NOMNIK_API_URL NOMNIK_SCORES_PORT

  SERVICE_ONLY_RECORDS=1 "$source_dir/tools/serve.sh" "$fake/service" 8089 >/dev/null
  expect_eq "$(flag --db)" "$expected/nomnik-scores.db" "make serve's database"
  expect_eq "$(flag --port)" "8089" "make serve's port"
  expect_eq "$(flag --host)" "127.0.0.1" "make serve's address"

  "$source_dir/tools/run-with-service.sh" "$fake/game" "$fake/service" >/dev/null 2>&1 || fail "make run's wrapper failed"
  expect_eq "$(flag --db)" "$expected/nomnik-scores.db" "make run's database"
  [ -d "$expected" ] || fail "no data folder $expected"
done <<'CASES'
default|-|HOME/.local/share/nomnik
xdg|HOME/data|HOME/data/nomnik
relative-xdg-ignored|data|HOME/.local/share/nomnik
CASES

[ "$failures" = 0 ] || exit 1
echo "serve and run share data: ok"
