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
# Every shot is a second launch (a record on disk), so no welcome stands in the way, unless STORE is
# "none" (a first run). RESOURCES points the game at another bundle; WAIT is the time before the script.
shot() {  # name, seed, then the script's lines after the start
  local name="$1" seed="$2"
  shift 2
  printf '%s\n' "seed $seed" "now 1767225600" "wait ${WAIT:-3500}" "$@" "screenshot $PWD/docs/screens/$name.png" > "$work/$name.txt"
  rm -rf "$work/docs"
  mkdir -p "$work/docs"
  local store="${STORE:-{\"username\": \"Lucky Star\"\}}"
  if [ "$store" != none ]; then printf '%s' "$store" > "$work/docs/gamestore.json"; fi
  "$slots" --headless --script "$work/$name.txt" --documents "$work/docs" ${RESOURCES:+--resources "$RESOURCES"} > /dev/null
  echo "docs/screens/$name.png"
}
# The shipped machine has its options button switched off; the coin celebration is shot through it
# on a copy of the bundle where it is on.
res="$work/resources"
cp -rs "$PWD/resources" "$res"
rm "$res/machines/tarkel/buttons.json"
python3 -c 'import json,sys; b=json.load(open(sys.argv[1])); [r.update(enabled=True) for r in b if r["id"]=="optionsButton"]; json.dump(b,open(sys.argv[2],"w"),indent=2)' \
  "$PWD/resources/machines/tarkel/buttons.json" "$res/machines/tarkel/buttons.json"
# Seed 36's first spin wins on a line through a wild, shown once the count is done.
shot machine-mid-spin 36 "tap-id spinButton" "wait 1500"
shot machine-winning-line 36 "tap-id spinButton" "wait 5000"
# The options button raises the coin celebration for 50,000; mid-count.
RESOURCES="$res" shot coin-celebration 7 "tap-id optionsButton" "wait 1800"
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
# The player screens. The splash a second into a launch; the first run's welcome.
STORE=none WAIT=1000 shot splash 5
STORE=none shot welcome 5 "wait 600"
# The menu, settings with the sound switched off (the mute face on the machine below the list).
STORE='{"username": "Lucky Star", "avatar": "23"}' shot menu 5 "tap-id menuButton" "wait 600"
shot settings 5 "tap-id menuButton" "wait 600" "tap-id menu_showSettings" "wait 300" "tap-id sounds" "wait 100"
# The profile: a name being typed, page 2 of the avatars, avatar 20 picked.
shot profile 5 "tap-id userAvatar" "wait 300" "tap-id nameField" "key backspace" "key backspace" "type ar" \
  "type  7" "tap-id avatarsNext" "tap-id avatar20" "wait 300"
# The pay table at a bet of 10 and the payline diagrams.
STORE='{"username": "Lucky Star", "betAmount": 10}' shot pay-table 5 "tap-id paylineButton" "wait 300"
shot paylines 5 "tap-id paylineButton" "wait 300" "tap-id payNext" "wait 300"
