#!/usr/bin/env bash
# The run command: installs what is missing, builds the Release game and starts it in a window.
# Extra arguments go to the program (see README: --headless --script FILE, --documents DIR, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target slots
exec build/release/app/slots "$@"
