#!/usr/bin/env bash
# Installs what the browser tests need: Debian's chromium, and the driver library from npm at the
# versions web/test/package-lock.json names. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  echo "web-test-deps: installing chromium"
  "${sudo_cmd[@]}" apt-get update -q >/dev/null
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends chromium >/dev/null
fi
if ! command -v npm >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  echo "web-test-deps: installing npm"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm >/dev/null
fi
if [ ! -d web/test/node_modules/playwright-core ]; then
  echo "web-test-deps: installing the browser driver (npm ci)"
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
