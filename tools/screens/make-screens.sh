#!/usr/bin/env bash
# Retakes the screenshots in docs/screens with the driver, from fixed seeds, so they show the game as
# it is built. Usage: tools/screens/make-screens.sh [build dir]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/server-url.sh
build="${1:-build/release}"
slots="$build/game/slots"
[ -x "$slots" ] || { echo "build the game first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Every shot is a second launch (a record on disk), so no welcome stands in the way, unless STORE is
# "none" (a first run). RESOURCES points the game at another bundle; WAIT is the time before the script;
# SETTINGS is a settings file given with --settings; SERVER a game server's address given with
# --server. ONLY (a shell pattern) retakes just the shots it names.
shot() {  # name, seed, then the script's lines after the start
  local name="$1" seed="$2"
  shift 2
  if [ -n "${ONLY:-}" ]; then case "$name" in $ONLY) ;; *) return 0 ;; esac; fi
  printf '%s\n' "seed $seed" "now 1767225600" "wait ${WAIT:-3500}" "$@" "screenshot $PWD/docs/screens/$name.png" > "$work/$name.txt"
  rm -rf "$work/docs"
  mkdir -p "$work/docs"
  local store="${STORE:-{\"username\": \"Lucky Star\"\}}"
  if [ "$store" != none ]; then printf '%s' "$store" > "$work/docs/gamestore.json"; fi
  "$slots" --headless --script "$work/$name.txt" --documents "$work/docs" ${RESOURCES:+--resources "$RESOURCES"} ${SETTINGS:+--settings "$SETTINGS"} ${SERVER:+--server "$SERVER"} > /dev/null
  echo "docs/screens/$name.png"
}
# The minigames, each opened by the hundredth spin's end (the store is one spin short); the seed
# draws the game. The wheel at full speed, stopped under the pointer (the winner burst), its win screen.
MINIGAME_STORE='{"username": "Lucky Star", "avatar": "0", "stats": {"spins": 99}}'
STORE="$MINIGAME_STORE" shot wheel-spinning 1 "tap-id spinButton" "wait 9000"
STORE="$MINIGAME_STORE" shot wheel-stopped 1 "tap-id spinButton" "wait 15000"
STORE="$MINIGAME_STORE" shot wheel-win 1 "tap-id spinButton" "wait 17000"
# The select-card game: the player taps the cards in turn, every half second; the third deal's
# sixth card pays, the next tap turns a bomb (the shot is at the height of its pulse).
cards=()
for round in 1 2 3; do for i in 1 2 3 4 5 6; do cards+=("tap-id card$i" "wait 500"); done; done
STORE="$MINIGAME_STORE" shot select-card-playing 4 "tap-id spinButton" "wait 6200" "${cards[@]:0:35}" "wait 300"
STORE="$MINIGAME_STORE" shot select-card-game-over 4 "tap-id spinButton" "wait 6200" "${cards[@]}" "tap-id card1" "wait 1000"
# The pharaoh's chests: one open and one shaking, then all three open with their total.
STORE="$MINIGAME_STORE" shot pharaoh-chest-playing 2 "tap-id spinButton" "wait 4500" "tap-id chest1" "wait 250" "tap-id chest5" "wait 200"
STORE="$MINIGAME_STORE" shot pharaoh-chest-total 2 "tap-id spinButton" "wait 4500" "tap-id chest1" "wait 250" "tap-id chest5" "wait 200" "tap-id chest9" "wait 800"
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
# The cut-rope game (seed 5 draws it for the hundredth spin, with the soccer ball): swinging on its
# rope, the swipe's strokes just after the cut with the ball falling, and the win screen for the
# barrel it dropped into.
STORE="$MINIGAME_STORE" shot cut-rope-swinging 5 "tap-id spinButton" "wait 4800"
STORE="$MINIGAME_STORE" shot cut-rope-falling 5 "tap-id spinButton" "wait 5000" "drag 150 230 600 290 130"
STORE="$MINIGAME_STORE" shot cut-rope-win 5 "tap-id spinButton" "wait 5000" "drag 150 160 570 200 250" "wait 3500"
# The player screens. The splash a second into a launch; the first run's welcome.
STORE=none WAIT=1000 shot splash 5
STORE=none shot welcome 5 "wait 600"
# The menu, settings with the sound switched off (the mute face on the machine below the list).
STORE='{"username": "Lucky Star", "avatar": "23"}' shot menu 5 "tap-id menuButton" "wait 600"
# The game history after a few rounds, the first of them with the wheel (the store is one spin short
# of it), opened from the menu.
spins=()
for i in 1 2 3 4 5; do spins+=("tap-id spinButton" "wait 6000"); done
STORE='{"username": "Lucky Star", "avatar": "0", "stats": {"spins": 99}}' \
  shot history 1 "tap-id spinButton" "wait 24000" "${spins[@]}" "tap-id menuButton" "wait 600" "tap-id menu_showHistory" "wait 400"
shot settings 5 "tap-id menuButton" "wait 600" "tap-id menu_showSettings" "wait 300" "tap-id sounds" "wait 100"
# Settings again: the music turned down to about a third with the finger, quick spin and reduced motion on.
shot settings-levels 5 "tap-id menuButton" "wait 600" "tap-id menu_showSettings" "wait 300" \
  "drag 560 482 300 484 300" "tap-id quickSpin" "tap-id reducedMotion" "wait 100"
# Autoplay: SPIN held down opens its panel, 25 spins picked, stopping on a win
# of 25 bets or when free spins or a minigame are won; then a run under way, SPIN reading STOP over
# the spins left.
hold=("hold-id spinButton 700" "wait 400")
shot autoplay-panel 5 "${hold[@]}" "tap-id autoplaySpins25" "tap-id winBetsUp" "tap-id winBetsUp" "tap-id onFeature" "wait 100"
shot autoplay-running 5 "${hold[@]}" "tap-id autoplaySpins25" "tap-id autoplayStart" "wait 6500"
# The profile: a name being typed, page 2 of the avatars, avatar 20 picked.
shot profile 5 "tap-id userAvatar" "wait 300" "tap-id nameField" "key backspace" "key backspace" "type ar" \
  "type  7" "tap-id avatarsNext" "tap-id avatar20" "wait 300"
# The pay table at a bet of 10 and the payline diagrams.
STORE='{"username": "Lucky Star", "betAmount": 10}' shot pay-table 5 "tap-id paylineButton" "wait 300"
shot paylines 5 "tap-id paylineButton" "wait 300" "tap-id payNext" "wait 300"
# The watch-a-video offer: a minute after a first start, the spin's end raises it. (The desktop's test
# adverts, docs/screens/desktop-test-*.png, are drawn only in a window: the banner is shot at the end,
# the video was taken under Xvfb by hand.)
shot ad-popup 5 "wait 60000" "tap-id spinButton" "wait 6000"
# The developer console, in a build with the developer switch on and the memory meter running, for
# the reserved developer name (so the on-screen log is kept). A spin first, so the store, the log and
# the meter have something to show; each tab in turn, the Debug Info tab with icon 3's picture shown.
printf '%s' '{"isDebug": true, "memoryMeterMs": 1000}' > "$work/debug-settings.json"
DEBUG_STORE='{"username": "Player24680", "avatar": "0", "doubleCredits": 1767229200}'
console=("tap-id spinButton" "wait 6000" "tap-id menuButton" "wait 600" "tap-id menu_showDebug" "wait 600")
SETTINGS="$work/debug-settings.json" STORE="$DEBUG_STORE" shot console-storetable 5 "${console[@]}"
SETTINGS="$work/debug-settings.json" STORE="$DEBUG_STORE" shot console-one-shots 5 "${console[@]}" \
  "tap-id tab_specials" "tap-id specialFiveRow" "tap-id specialMegaWin" "tap-id launchNotification" "wait 3100"
SETTINGS="$work/debug-settings.json" STORE="$DEBUG_STORE" shot console-debug-info 5 "${console[@]}" \
  "tap-id tab_debugInfo" "tap-id debugLine11" "wait 100"
SETTINGS="$work/debug-settings.json" STORE="$DEBUG_STORE" shot console-ads 5 "${console[@]}" "tap-id tab_ads"
SETTINGS="$work/debug-settings.json" STORE="$DEBUG_STORE" shot console-print 5 "${console[@]}" "tap-id tab_print"
# The all-time leaderboard, from our own slots-server on loopback with a fresh database: a few other
# players first, then the player's own submission (the leaderboards button) puts them on the board.
want() { [ -z "${ONLY:-}" ] || case "$1" in $ONLY) return 0 ;; *) return 1 ;; esac; }
server_bin="$build/server/slots-server"
if want leaderboard && [ -x "$server_bin" ]; then
  "$server_bin" --port 0 --db "$work/players.db" --config server/machineconfigs.example.json \
    --submissions-per-minute 0 > "$work/server.out" 2> "$work/server.err" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  url=$(server_url "$work/server.out" "$server_pid")
  [ -n "$url" ] || { echo "slots-server did not start" >&2; cat "$work/server.err" >&2; exit 1; }
  k=0
  # (without curl the board shows the player alone)
  command -v curl > /dev/null && for player in "Moon Queen:184250:12" "Gem Hunter:152900:31" "Jackpot Joe:98700:7" "Starlight:76400:45" \
                "Lady Luck:51230:58" "Crown Jewel:23100:19" "Night Owl:9850:77"; do
    IFS=: read -r name score avatar <<< "$player"
    k=$((k + 1))
    curl -s -o /dev/null -X POST "$url/post/slots/score/" \
      --data-urlencode "deviceID=screens-player-$k" --data-urlencode "score=$score" \
      --data-urlencode "username=$name" --data-urlencode "appName=slots" \
      --data-urlencode 'userData={"level":9}' --data-urlencode "avatar=$avatar"
  done
  SERVER="$url" STORE='{"username": "Lucky Star", "avatar": "23"}' \
    shot leaderboard 5 "tap-id leaderboardsButton" "wait-replies" "wait 2600"
fi
# The desktop's test banner, drawn only in a window: the game in a window of 720 x 1380 (just room for
# the banner in the band below the canvas) on a virtual X server, shot once the banner is up (it is
# asked for 3 s after the start and its test advert fills 2 s later). Real time and a random seed, so
# the reels differ from one take to the next. Needs xvfb-run, xdotool and ImageMagick's import, tools
# for the shot only; without them the picture is left as it is.
window_shot() {  # name, window size, seconds to wait
  local name="$1" size="$2" seconds="$3"
  if [ -n "${ONLY:-}" ]; then case "$name" in $ONLY) ;; *) return 0 ;; esac; fi
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "docs/screens/$name.png left as it is (no $tool)" >&2; return 0; }
  done
  rm -rf "$work/docs"
  mkdir -p "$work/docs"
  printf '%s' '{"username": "Lucky Star"}' > "$work/docs/gamestore.json"
  cat > "$work/window-shot.sh" <<EOS
#!/bin/sh
SDL_AUDIODRIVER=dummy "$slots" --documents "$work/docs" --window $size > "$work/window.log" 2>&1 &
pid=\$!
sleep $seconds
window=\$(xdotool search --pid \$pid --onlyvisible | head -n 1)
[ -n "\$window" ] && import -window "\$window" "$PWD/docs/screens/$name.png"
kill \$pid
EOS
  xvfb-run -a -s "-screen 0 1000x1500x24" sh "$work/window-shot.sh"
  echo "docs/screens/$name.png"
}
window_shot desktop-test-banner 720x1380 9
# The browser game as a phone shows it (390 x 844 at a pixel ratio of 3), taken by its browser test
# against slots-server --web: the welcome, the cut-rope game reached by seed 4, the leaderboard.
web_shots() {
  if [ -n "${ONLY:-}" ]; then case web- in $ONLY) ;; *) return 0 ;; esac; fi
  [ -f build/web/site/index.html ] && [ -x "$build/server/slots-server" ] && [ -d web/test/node_modules ] || {
    echo "web shots skipped: build the web game (scripts/web/build.sh) and its test deps first" >&2
    return 0
  }
  mkdir -p "$work/web"
  node web/test/game.test.mjs build/web/site "$build/server/slots-server" "$work/web" > /dev/null
  for name in web-welcome web-cut-rope web-leaderboard; do
    cp "$work/web/$name.png" "docs/screens/$name.png"
    echo "docs/screens/$name.png"
  done
}
web_shots
