#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the web game (scripts/web/build.sh: the
# libraries for WebAssembly once, cached; the game; the packed site) and the Release slots-server,
# and serves both from one origin: the page, the game server and the analytics collector. It prints
# the address to open. Arguments go to slots-server: --host 0.0.0.0 lets a phone on the same network
# play (open http://<this machine's address>:PORT there); --port PORT (default 8090).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/web/build.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target slots-server
port=8090 host=127.0.0.1
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a value}; shift ;;
    --host) host=${2:?--host needs a value}; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
mkdir -p server-data
echo "run-web: open http://$host:$port/ in a browser (Ctrl-C stops the server)"
exec build/release/server/slots-server --port "$port" --host "$host" --db server-data/players.db \
  --config server/machineconfigs.example.json --web build/web/site ${args[@]+"${args[@]}"}
