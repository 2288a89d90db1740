# Sourced by the scripts that start a slots-server of their own.
# The address the server prints once it listens ("slots-server listening on http://..."), waited for
# up to 10 s while it runs; empty when it never came.
server_url() { # log file, server pid
  local log=$1 pid=$2 url='' _
  for _ in $(seq 1 500); do
    url=$(sed -n 's/^slots-server listening on \(http:[^ ]*\)$/\1/p' "$log")
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  printf '%s' "$url"
}
