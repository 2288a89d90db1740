#!/bin/sh
# The windowed game as a player runs it, measured from outside: `slots` in a window on a virtual X
# server (Xvfb), CPU (percent of one core, from /proc) over scenes that move in different ways, the
# resident memory after start-up, and how long the game takes to exit after SIGTERM. Each scene
# starts a fresh game from a prepared player record, so it comes up the same way every time:
#
#   still       the machine at rest after the splash
#   win line    after a spin that won (spun until the record's credits show a win): the lines cycle
#   heavy win line  the same with the game's random numbers seeded (HEAVY_SEED, 7) so that the win
#               throbs several icons at once along lines across the reels (SHOTS shows which)
#   confetti    the level-up popup's burst (the record is one diamond short of level 2)
#   interstitial the test interstitial the level-up popup's OK brings up, with nothing moving on it
#   video offer the offer of a rewarded video after a spin (the record's offer timer has run out)
#   spins       SPINS spins played by clicking the spin button, then the coin celebration
#
# A measuring tool only: it needs Xvfb and xdotool, the game does not.
#
#   bench/window/window_run.sh [path/to/slots]
#
# Environment: SCENES (the scenes to run, by the first word of their names above; default all),
# SPINS (5), SPIN_WAIT seconds between spins (8), HEAVY_SEED (7), SECONDS_EACH seconds each scene is measured (6),
# DISPLAY_NUMBER (55), SLOTS_ARGS (extra arguments for the game, e.g. --resources DIR), SHOTS=DIR
# saves a picture of the screen at the end of each scene's measure there (needs ImageMagick's
# `import`), to see that each scene came up as meant, MAPPINGS=1
# also lists the mappings holding the most resident memory (where it goes: heap, anonymous, libraries).
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$here/build/release/game/slots}
scenes=${SCENES:-still win heavy confetti interstitial video spins}
spins=${SPINS:-5}
spin_wait=${SPIN_WAIT:-8}
seconds_each=${SECONDS_EACH:-6}
display=:${DISPLAY_NUMBER:-55}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_run: needs $tool" >&2; exit 2; }
done
[ -x "$bin" ] || { echo "window_run: no game at $bin" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
finish() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT INT TERM

# A server of a run just before may still be going away: its display is free once its lock is gone.
for _ in $(seq 50); do [ -e "/tmp/.X${DISPLAY_NUMBER:-55}-lock" ] || break; sleep 0.1; done
Xvfb "$display" -screen 0 900x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A returning player's record (no welcome, no bonus, no rating request), with changes per scene.
record() {  # $1: diamonds, $2: the video offer's timer (seconds since the epoch)
    cat <<EOF
{"credits":1000000,"soundeffects":true,"timesplayed":1,"bonusTimer":4000000000,"betAmount":5,
 "username":"Bench","avatar":"0","level":1,"freeSpins":0,"currentRank":-1,"giftType":"",
 "doubleCredits":-1,"videoPopupTimer":$2,"promotedApps":{},"minigameOddsIncrease":0,
 "diamonds":{"totalDiamonds":$1,"doubleTime":0},"stats":{"spins":3,"highestRank":0,"currentRank":0},
 "cachedAd":{},"shownAds":{},"lastHouseAdsCheck":0,"deviceID":"bench"}
EOF
}

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
# Percent of one core used by the game over the next $1 seconds.
cpu_percent() {
    a=$(cpu_ticks)
    sleep "$1"
    b=$(cpu_ticks)
    awk -v d=$((b - a)) -v t="$ticks" -v s="$1" 'BEGIN { printf "%.1f", 100 * d / t / s }'
}
memory_mb() { awk -v k="$1:" '$1 == k { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status"; }
now_ms() { date +%s%3N; }

docs=""
window=""
start_game() {  # $1: diamonds, $2: offer timer, $3: more arguments for the game
    docs=$(mktemp -d "$work/docs.XXXXXX")
    record "$1" "$2" >"$docs/gamestore.json"
    # shellcheck disable=SC2086
    SDL_AUDIODRIVER=dummy "$bin" --documents "$docs" ${SLOTS_ARGS:-} ${3:-} >"$docs/game.log" 2>&1 &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --pid "$game_pid" --onlyvisible 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || { echo "window_run: no window appeared" >&2; cat "$docs/game.log" >&2; exit 1; }
    sleep 5  # the splash and the machine's start
}
alive() {
    kill -0 "$game_pid" 2>/dev/null || { echo "window_run: the game stopped" >&2; cat "$docs/game.log" >&2; exit 1; }
}
# SIGTERM, then the time until the process has gone; the record must still be there.
stop_game() {
    t0=$(now_ms)
    kill -TERM "$game_pid"
    status=0
    wait "$game_pid" || status=$?
    t1=$(now_ms)
    game_pid=""
    saved=yes
    [ -s "$docs/gamestore.json" ] || saved=NO
    echo "  exit after SIGTERM: $((t1 - t0)) ms (status $status, record saved: $saved)"
}

# Canvas point (720 x 1280, letterboxed into the window as engine/render/Geometry.h fits it, at the
# top where the window leaves the banner's band below it) to a click.
click_canvas() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    set -- $(awk -v cx="$1" -v cy="$2" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
        s = w / 720 < h / 1280 ? w / 720 : h / 1280
        top = (h - 1280 * s) / 2
        if (top > 0 && h - 1280 * s + 0.5 >= 100 * s) top = 0
        printf "%d %d", (w - 720 * s) / 2 + cx * s, top + cy * s }')
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    sleep 0.05
    xdotool mouseup 1
}
credits() { tr -d ' \n' <"$docs/gamestore.json" 2>/dev/null | sed -n 's/.*"credits":\([0-9.]*\).*/\1/p'; }

shot() {
    [ -n "${SHOTS:-}" ] || return 0
    mkdir -p "$SHOTS" && import -display "$display" -window root "$SHOTS/$1.png" 2>/dev/null || true
}

wants() { case " $scenes " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
never=4000000000

if wants still; then
    start_game 0 "$never"
    echo "still: $(cpu_percent "$seconds_each") % of a core"
    shot still
    echo "  resident after start-up: $(memory_mb VmRSS) MB"
    if [ "${MAPPINGS:-0}" = 1 ]; then
        awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
             /^Rss:/ { rss[name] += $2 }
             END { for (n in rss) if (rss[n] >= 1024) printf "%8.1f MB %s\n", rss[n] / 1024, n }' \
            "/proc/$game_pid/smaps" | sort -rn | head -n 15
    fi
    stop_game
fi

# Spins until a win, then measures while its lines cycle. $1: the scene's name, $2: more arguments.
win_line() {
    start_game 0 "$never" "$2"
    won=""
    for _ in $(seq 15); do
        before=$(credits)
        click_canvas 590 1150
        sleep 6
        after=$(credits)
        # A spin takes the bet (5) from the record's credits; anything back is a win, whose lines now cycle.
        if awk -v a="${after:-0}" -v b="${before:-0}" 'BEGIN { exit !(a > b - 5) }'; then won=yes; break; fi
    done
    alive
    if [ -n "$won" ]; then echo "$1: $(cpu_percent "$seconds_each") % of a core"; else echo "$1: no win in 15 spins"; fi
    shot "$(echo "$1" | tr ' ' -)"
    stop_game
}
wants win && win_line "win line" ""
wants heavy && win_line "heavy win line" "--seed ${HEAVY_SEED:-7}"

if wants confetti || wants interstitial; then
    start_game 107 "$never"
    click_canvas 590 1150
    sleep 5  # the spin, its diamond into the bar, the popup
    alive
    echo "confetti: $(cpu_percent "$seconds_each") % of a core"
    shot confetti
    click_canvas 360 964  # the popup's OK: the test interstitial
    sleep 2
    alive
    echo "interstitial: $(cpu_percent "$seconds_each") % of a core"
    shot interstitial
    stop_game
fi

if wants video; then
    start_game 0 0
    click_canvas 590 1150
    sleep 6  # the spin, then the offer
    alive
    echo "video offer: $(cpu_percent "$seconds_each") % of a core"
    shot video-offer
    stop_game
fi

if wants spins && [ "$spins" -gt 0 ]; then
    start_game 0 "$never"
    spin_cpu_a=$(cpu_ticks)
    i=0
    while [ "$i" -lt "$spins" ]; do
        click_canvas 590 1150
        sleep "$spin_wait"
        i=$((i + 1))
    done
    spin_cpu_b=$(cpu_ticks)
    click_canvas 650 990  # the options button: a toast and the coin celebration
    sleep 10
    alive
    spinning=$(awk -v d=$((spin_cpu_b - spin_cpu_a)) -v t="$ticks" -v s=$((spins * spin_wait)) \
        'BEGIN { printf "%.1f", 100 * d / t / s }')
    echo "spins: ${spinning} % of a core while playing $spins spins"
    echo "  peak resident (VmHWM): $(memory_mb VmHWM) MB"
    stop_game
fi
