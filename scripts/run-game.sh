#!/usr/bin/env bash
# The run command: installs what is missing, builds the Release game with its server and tools
# (slots-server, slots-math), and starts the game in a window pointed at a slots-server on this
# machine, so the leaderboards, the support page and analytics work from the first run. The server
# keeps its SQLite file in the game's documents folder (slots-server.db, its output beside it in
# slots-server.log). A slots-server already answering on the port (8080, or SLOTS_SERVER_PORT; the
# one scripts/run-server.sh starts) is used as it is; one this script starts stops when the game does.
# --offline plays without a server, and so does a --server or --analytics given here (or
# SLOTS_SERVER_URL / SLOTS_ANALYTICS_URL), which the game then uses. Other arguments go to the
# program (see README: --headless --script FILE, --documents DIR, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/server-url.sh

offline=0 documents=
args=()
[ -n "${SLOTS_SERVER_URL:-}${SLOTS_ANALYTICS_URL:-}" ] && offline=1
while [ $# -gt 0 ]; do
  case "$1" in
    --offline) offline=1 ;;
    --server | --analytics | -h | --help | --version) offline=1 ;;&
    --documents) [ $# -gt 1 ] && documents=$2 ;;&
    *) args+=("$1") ;;
  esac
  shift
done

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target slots slots-server slots-math
game=build/release/game/slots
[ "$offline" -eq 1 ] && exec "$game" ${args[@]+"${args[@]}"}

# The documents folder the game will use, as it picks it.
if [ -z "$documents" ]; then
  if [ -n "${XDG_DATA_HOME:-}" ]; then
    documents=$XDG_DATA_HOME/slots
  elif [ -n "${HOME:-}" ]; then
    documents=$HOME/.local/share/slots
  else
    documents=slots-documents
  fi
fi
mkdir -p "$documents"
port=${SLOTS_SERVER_PORT:-8080}

# Whether a slots-server answers on a loopback port: its current rank for a score of 0 is a number.
probe='exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
printf "GET /get/slots/currentrank/0/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
reply=$(tr -d "\r" <&3)
case $reply in "HTTP/1."?" 200"*) ;; *) exit 1 ;; esac
[[ $(printf "%s\n" "$reply" | tail -n 1) =~ ^[0-9]+$ ]]'
answers() { timeout 3 bash -c "$probe" _ "$1" >/dev/null 2>&1; }
taken() { timeout 2 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1"' _ "$1" >/dev/null 2>&1; }

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
url=
if answers "$port"; then
  url=http://127.0.0.1:$port
  echo "run-game: using the slots-server already on $url"
else
  want=$port
  taken "$port" && want=0 # something else has the port: any free one will do
  log=$documents/slots-server.log
  : >"$log"
  build/release/server/slots-server --port "$want" --db "$documents/slots-server.db" \
    --config server/machineconfigs.example.json >"$log" 2>&1 &
  server_pid=$!
  trap stop_server EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  url=$(server_url "$log" "$server_pid")
  if [ -n "$url" ]; then
    echo "run-game: slots-server on $url, its data in $documents/slots-server.db"
  else
    echo "run-game: slots-server did not start (see $log): playing offline" >&2
    stop_server
    server_pid=
  fi
fi

status=0
if [ -n "$url" ]; then
  "$game" --server "$url" --analytics "$url" ${args[@]+"${args[@]}"} || status=$?
else
  "$game" ${args[@]+"${args[@]}"} || status=$?
fi
exit "$status"
