#!/usr/bin/env bash
# Installs the Debian 12 packages the game's build, tests and tools need, when any is missing.
# Safe to run again: it does nothing once everything is there. It says one line per step; what the
# package installer says goes to a log file, shown only when a step fails.
# --webview also installs WebKitGTK, which the windowed desktop game uses (when it is there at build
# time) to show the support page as a real web page; nothing else needs it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  # One compiler cache for every build folder of every clone on the machine
  ccache
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  fonts-dejavu-core
  # The window on a machine with no display of its own: xvfb-run scripts/run-game.sh
  xvfb xauth
)
if [ "${1:-}" = "--webview" ]; then
  packages+=(libwebkit2gtk-4.1-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

. "$(dirname "$0")/lib/steps.sh"
steps_begin install-deps
step "updating the package lists" "${sudo_cmd[@]}" apt-get update -q
step "installing ${#missing[@]} packages: ${missing[*]}" \
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
steps_end
echo "install-deps: done"
