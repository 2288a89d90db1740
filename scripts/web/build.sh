#!/usr/bin/env bash
# Builds the browser game into build/web: the libraries first (scripts/web/build-deps.sh, cached),
# then the game with the "web" preset. Extra arguments go to the build (e.g. --target NAME).
set -euo pipefail
cd "$(dirname "$0")/../.."
SLOTS_WEB_DEPS=$(scripts/web/build-deps.sh | tail -n 1)
export SLOTS_WEB_DEPS
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
cmake --preset web >/dev/null
cmake --build --preset web -j "${SLOTS_JOBS:-6}" "$@"
# The game as slots-server --web serves it: hashed names, precompressed forms.
scripts/web/package.sh build/web/web/game build/web/site >/dev/null
