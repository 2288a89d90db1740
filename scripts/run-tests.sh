#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds and runs every test through CTest.
# Usage: scripts/run-tests.sh [preset]   (default: the RelWithDebInfo preset "default"; also "asan", "release")
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
