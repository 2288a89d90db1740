#!/usr/bin/env bash
# Rebuilds every picture, sound, font and particle description under resources/ from the pinned
# inputs (Debian packages + tools/art/package-lock.json). Same inputs, same bytes.
#   tools/art/build.sh            build everything
#   tools/art/build.sh --check    build twice and compare the sha256 of the output tree
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$here"

bash "$here/install-tools.sh"
if [ ! -d node_modules ] || ! npm ls --silent >/dev/null 2>&1; then
  npm ci --no-audit --no-fund --silent
fi

tree_hash() {
  # only what this pipeline writes (the machines' JSON files and settings belong to the game)
  (cd "$root/resources" && find fonts images sounds splash.png CREDITS.txt MANIFEST machines/*/images \
     minigames/*/images minigames/*/sounds -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum |
     sha256sum | cut -d' ' -f1)
}

build() {
  node "$here/gen-avatars.mjs" "$here/.cache/avatars"
  # pngquant and the encoders are deterministic; the Python side seeds every random draw
  PYTHONHASHSEED=0 /usr/bin/python3 "$here/build.py"
}

build
if [ "${1:-}" = "--check" ]; then
  first="$(tree_hash)"
  build
  second="$(tree_hash)"
  echo "first build:  $first"
  echo "second build: $second"
  [ "$first" = "$second" ] || { echo "the build is not reproducible" >&2; exit 1; }
  echo "reproducible"
fi
