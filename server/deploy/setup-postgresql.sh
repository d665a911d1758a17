#!/bin/sh
# Makes the PostgreSQL role and database the nomnik-scores instances share, and the password
# file they read it from. Run as root on the database's machine (Debian's postgresql package);
# then copy the password file to every instance's machine (owner nomnik-scores, mode 0600).
# Usage: setup-postgresql.sh [DB-HOST [ROLE [DATABASE]]]
#   DB-HOST: the name the instances reach the database by (default localhost);
#   ROLE and DATABASE: default nomnik. NOMNIK_SCORES_ETC: where the password file goes
#   (default /etc/nomnik-scores). psql's PGHOST, PGPORT and PGUSER are honoured.
# The role owns its database and that database's schema public, so the service can create its
# tables there (PostgreSQL 15 grants no one else that right); it has no other right. Running it
# again keeps the data and sets a new password.
set -eu
db_host=${1:-localhost}
role=${2:-nomnik}
database=${3:-nomnik}
etc=${NOMNIK_SCORES_ETC:-/etc/nomnik-scores}
for name in "$role" "$database"; do
  case $name in
  [a-z_]*) ;;
  *) echo "setup-postgresql: '$name' is not a plain lower-case name" >&2; exit 2 ;;
  esac
  case $name in *[!a-z0-9_]*) echo "setup-postgresql: '$name' is not a plain lower-case name" >&2; exit 2 ;; esac
done
password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')

as_postgres() { runuser -u postgres -- "$@"; }
sql() { as_postgres psql -XAtq -v ON_ERROR_STOP=1 "$@"; }

if [ "$(sql -d postgres -c "SELECT 1 FROM pg_roles WHERE rolname = '$role'")" != 1 ]; then
  sql -d postgres -c "CREATE ROLE $role LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE"
fi
# The password goes through psql's standard input, never a command line.
printf "ALTER ROLE %s PASSWORD '%s';\n" "$role" "$password" | sql -d postgres
if [ "$(sql -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$database'")" != 1 ]; then
  sql -d postgres -c "CREATE DATABASE $database OWNER $role"
fi
sql -d "$database" -c "ALTER SCHEMA public OWNER TO $role"

mkdir -p "$etc"
umask 077
# Any port: the URI says which.
printf '%s:*:%s:%s:%s\n' "$db_host" "$database" "$role" "$password" >"$etc/pgpass"
if getent passwd nomnik-scores >/dev/null; then chown nomnik-scores:nomnik-scores "$etc/pgpass"; fi
echo "role $role and database $database ready; its password in $etc/pgpass"
echo "instances: NOMNIK_DB=postgresql://$role@$db_host:5432/$database in /etc/nomnik-scores/nomnik-scores.conf"
