#!/bin/sh
# Makes the PostgreSQL role and database the nomnik-scores instances share, and the password
# file they read it from. Run as root on the database's machine (Debian's postgresql package);
# then copy /etc/nomnik-scores/pgpass to every instance's machine (owner nomnik-scores, 0600).
# Usage: setup-postgresql.sh [DB-HOST-NAME]   (the name the instances reach it by; default localhost)
# The role owns its database and that database's schema public, so the service can create its
# tables there; it has no other right. Running it again keeps the data and sets a new password.
set -eu
db_host=${1:-localhost}
role=nomnik
database=nomnik
password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')

as_postgres() { runuser -u postgres -- "$@"; }

if [ "$(as_postgres psql -XAtqc "SELECT 1 FROM pg_roles WHERE rolname = '$role'")" != 1 ]; then
  as_postgres createuser --no-superuser --no-createdb --no-createrole "$role"
fi
# The password goes through psql's standard input, never a command line.
printf "ALTER ROLE %s PASSWORD '%s';\n" "$role" "$password" | as_postgres psql -Xq -v ON_ERROR_STOP=1
if [ "$(as_postgres psql -XAtqc "SELECT 1 FROM pg_database WHERE datname = '$database'")" != 1 ]; then
  as_postgres createdb --owner "$role" "$database"
fi
as_postgres psql -Xq -v ON_ERROR_STOP=1 -d "$database" -c "ALTER SCHEMA public OWNER TO $role"

mkdir -p /etc/nomnik-scores
umask 077
printf '%s:5432:%s:%s:%s\n' "$db_host" "$database" "$role" "$password" >/etc/nomnik-scores/pgpass
if getent passwd nomnik-scores >/dev/null; then chown nomnik-scores:nomnik-scores /etc/nomnik-scores/pgpass; fi
echo "role $role and database $database ready; password in /etc/nomnik-scores/pgpass"
echo "instances: NOMNIK_DB=postgresql://$role@$db_host:5432/$database in /etc/nomnik-scores/nomnik-scores.conf"
