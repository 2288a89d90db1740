#!/usr/bin/env bash
# Runs the reference game server: installs what is missing, builds the Release slots-server and
# starts it. Arguments go to the program; without any it serves http://127.0.0.1:8080 from
# server-data/players.db with the example machine configuration (see README, "Running the game server").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target slots-server
if [ $# -eq 0 ]; then
  mkdir -p server-data
  set -- --port 8080 --db server-data/players.db --config server/machineconfigs.example.json
fi
exec build/release/server/slots-server "$@"
