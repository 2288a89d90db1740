#!/usr/bin/env bash
# Retakes the screenshots in docs/screens with the driver, from fixed seeds, so they show the game as
# it is built. Usage: tools/screens/make-screens.sh [build dir]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
slots="$build/app/slots"
[ -x "$slots" ] || { echo "build the game first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shot() {  # name, seed, then the script's lines after the start
  local name="$1" seed="$2"
  shift 2
  printf '%s\n' "seed $seed" "now 1767225600" "wait 3500" "$@" "screenshot $PWD/docs/screens/$name.png" > "$work/$name.txt"
  rm -rf "$work/docs"
  if [ -n "${STORE:-}" ]; then mkdir -p "$work/docs" && printf '%s' "$STORE" > "$work/docs/gamestore.json"; fi
  "$slots" --headless --script "$work/$name.txt" --documents "$work/docs" > /dev/null
  echo "docs/screens/$name.png"
}
# Seed 36's first spin wins on a line through a wild, shown once the count is done.
shot machine-mid-spin 36 "tap-id spinButton" "wait 1500"
shot machine-winning-line 36 "tap-id spinButton" "wait 5000"
# The options button raises the coin celebration for 50,000; mid-count.
shot coin-celebration 7 "tap-id optionsButton" "wait 1800"
# A player at level 5, five diamonds short of level 6: the first spin's diamonds fly to the bar
# and the level-up popup follows (level 6: the bet ladder's reward).
STORE='{"username": "Lucky Star", "avatar": "0", "level": 5, "diamonds": {"totalDiamonds": 2515}}' \
  shot level-up 5 "tap-id spinButton" "wait 600" "screenshot $PWD/docs/screens/diamonds-flying.png" "wait 4400"
# Three boosts running: their countdown badges slide in two seconds after the machine comes up.
STORE='{"username": "Lucky Star", "doubleCredits": 1767229200, "minigameOddsIncrease": 1767227400, "diamonds": {"doubleTime": 1767226200}}' \
  shot boosts-running 5 "wait 1000"
# The free gift, due on return for a player without notifications: closed, then opened.
STORE='{"username": "Lucky Star", "notifications": false, "bonusTimer": 1767225000}' \
  shot gift-closed 4 "wait 1000"
STORE='{"username": "Lucky Star", "notifications": false, "bonusTimer": 1767225000}' \
  shot gift-opened 4 "wait 1000" "tap-id giftClosed" "wait 500"
# The powerups shop.
shot powerups-shop 5 "tap-id powerupsButton" "wait 800"
# The watch-a-video offer: a minute after a first start, the spin's end raises it. (The desktop's test
# adverts, docs/screens/desktop-test-*.png, are drawn only in a window: taken under Xvfb by hand.)
shot ad-popup 5 "wait 60000" "tap-id spinButton" "wait 6000"
