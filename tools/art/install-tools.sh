#!/usr/bin/env bash
# Installs the Debian 12 packages the art pipeline needs (not the game: it only reads the
# committed output under resources/). Safe to run again.
set -euo pipefail

packages=(
  python3 python3-cairo gir1.2-rsvg-2.0 python3-gi python3-gi-cairo python3-numpy
  fonts-bebas-neue python3-fonttools python3-brotli
  sox libsox-fmt-mp3 vorbis-tools lame pngquant
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# node and npm may come from elsewhere (a newer node); only ask apt for them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  missing=("${filtered[@]}")
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
