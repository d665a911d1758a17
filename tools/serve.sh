#!/usr/bin/env bash
# make serve: nomnik-scores on 127.0.0.1:PORT over the database make run uses, in the player's
# data folder, so the games played with either see the same top ten.
# Usage: serve.sh SERVICE [PORT]
set -euo pipefail
service=$1 port=${2:-8080}
. "$(dirname "$0")/../packaging/data-folder.sh"
[ -n "$nomnik_data" ] || { echo "serve: no data folder: set HOME or XDG_DATA_HOME" >&2; exit 1; }
mkdir -p "$nomnik_data"
echo "database $nomnik_data/nomnik-scores.db"
exec "$service" --host 127.0.0.1 --port "$port" --db "$nomnik_data/nomnik-scores.db"
