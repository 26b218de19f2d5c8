# A throwaway PostgreSQL cluster for the tests and benchmarks: initdb in a temporary
# folder as an unprivileged user, loopback only, on a free port.
# shellcheck shell=bash

sd_pg_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "sonodesk: PostgreSQL server binaries not found" >&2; return 1; }
  echo "$bin"
}

sd_free_port() {
  local port
  for port in $(seq 54320 54420); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}

# Starts the cluster and exports SONODESK_TEST_PG; sd_pg_stop ends it.
sd_pg_start() {
  local bin
  bin=$(sd_pg_bin) || return 1
  SD_PG_USER=$(id -un)
  SD_PG_DIR=$(mktemp -d /tmp/sonodesk-pg.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then
    # initdb refuses root: run the cluster as the postgres system user.
    SD_PG_USER=postgres
    chown "$SD_PG_USER" "$SD_PG_DIR"
  fi
  SD_PG_PORT=$(sd_free_port) || { echo "sonodesk: no free port for PostgreSQL" >&2; return 1; }
  local as=()
  [ "$SD_PG_USER" = "$(id -un)" ] || as=(runuser -u "$SD_PG_USER" --)
  "${as[@]}" "$bin/initdb" -D "$SD_PG_DIR/data" -U sonodesk --auth=trust -E UTF8 --locale=C.UTF-8 >"$SD_PG_DIR/initdb.log" 2>&1 \
    || { cat "$SD_PG_DIR/initdb.log" >&2; return 1; }
  "${as[@]}" "$bin/pg_ctl" -D "$SD_PG_DIR/data" -l "$SD_PG_DIR/server.log" -w \
    -o "-k $SD_PG_DIR -h 127.0.0.1 -p $SD_PG_PORT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null \
    || { cat "$SD_PG_DIR/server.log" >&2; return 1; }
  export SONODESK_TEST_PG="host=127.0.0.1 port=$SD_PG_PORT user=sonodesk dbname=postgres"
  echo "sonodesk: PostgreSQL on 127.0.0.1:$SD_PG_PORT"
}

sd_pg_stop() {
  [ -n "${SD_PG_DIR:-}" ] || return 0
  local bin as=()
  bin=$(sd_pg_bin) || return 0
  [ "$SD_PG_USER" = "$(id -un)" ] || as=(runuser -u "$SD_PG_USER" --)
  "${as[@]}" "$bin/pg_ctl" -D "$SD_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$SD_PG_DIR"
  SD_PG_DIR=""
}
