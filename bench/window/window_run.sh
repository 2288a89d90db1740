#!/bin/sh
# The windowed game as a player runs it, measured from outside: `slots` in a window on a virtual X
# server (Xvfb), idle CPU over a quiet stretch after the splash, then SPINS spins played by clicking
# the spin button and one coin celebration (the options button starts one), then CPU again and the
# process's resident memory (VmHWM and VmRSS from /proc). A measuring tool only: it needs Xvfb and
# xdotool, the game does not.
#
#   bench/window/window_run.sh [path/to/slots]
#
# Environment: SPINS (20), SPIN_WAIT seconds between spins (8), IDLE_SECONDS (10), DISPLAY_NUMBER
# (55), SLOTS_ARGS (extra arguments for the game, e.g. --resources DIR), MAPPINGS=1 also lists the
# mappings holding the most resident memory (where it goes: heap, anonymous, libraries).
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$here/build/release/app/slots}
spins=${SPINS:-20}
spin_wait=${SPIN_WAIT:-8}
idle_seconds=${IDLE_SECONDS:-10}
display=:${DISPLAY_NUMBER:-55}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_run: needs $tool" >&2; exit 2; }
done
[ -x "$bin" ] || { echo "window_run: no game at $bin" >&2; exit 2; }

docs=$(mktemp -d)
xvfb_pid=""
game_pid=""
finish() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$docs"
}
trap finish EXIT INT TERM

Xvfb "$display" -screen 0 900x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# shellcheck disable=SC2086
SDL_AUDIODRIVER=dummy "$bin" --documents "$docs" ${SLOTS_ARGS:-} >"$docs/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$game_pid" --onlyvisible 2>/dev/null | head -n 1) || true
[ -n "$window" ] || { echo "window_run: no window appeared" >&2; cat "$docs/game.log" >&2; exit 1; }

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

sleep 5  # the splash and the machine's start
idle_before=$(cpu_percent "$idle_seconds")
start_rss=$(memory_mb VmRSS)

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
after=$(cpu_percent "$idle_seconds")

kill -0 "$game_pid" 2>/dev/null || { echo "window_run: the game stopped" >&2; cat "$docs/game.log" >&2; exit 1; }
spin_seconds=$((spins * spin_wait))
spinning=$(awk -v d=$((spin_cpu_b - spin_cpu_a)) -v t="$ticks" -v s="$spin_seconds" \
    'BEGIN { if (s > 0) printf "%.1f", 100 * d / t / s; else printf "-" }')
spins_played=$(tr -d ' \n' <"$docs/gamestore.json" 2>/dev/null |
    sed -n 's/.*"stats":{[^}]*"spins":\([0-9]*\).*/\1/p')
echo "idle CPU after start-up: ${idle_before} % of a core"
echo "CPU while playing $spins spins: ${spinning} % of a core"
echo "CPU after the spins and the celebration (a last win's lines may still cycle): ${after} % of a core"
echo "spins the game counted: ${spins_played:-unknown}"
echo "resident after start-up: ${start_rss} MB"
echo "resident now (VmRSS): $(memory_mb VmRSS) MB"
echo "peak resident (VmHWM): $(memory_mb VmHWM) MB"
if [ "${MAPPINGS:-0}" = 1 ]; then
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) if (rss[n] >= 1024) printf "%8.1f MB %s\n", rss[n] / 1024, n }' \
        "/proc/$game_pid/smaps" | sort -rn | head -n 15
fi
