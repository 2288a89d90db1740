#!/usr/bin/env bash
# The driver plays a few spins with --server pointed at a running slots-server, taps the
# leaderboards button, and the panel shows the player: their own row, with their name, on the
# all-time board. Usage: leaderboard-scenario.sh SLOTS SLOTS_SERVER CONFIG OUT_DIR
# The screenshot of the panel is left in OUT_DIR for a look.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/server-url.sh"
slots=$1 server=$2 config=$3 out=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/slots-lb-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"

"$server" --port 0 --db "$work/players.db" --config "$config" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
url=$(server_url "$work/server.out" "$server_pid")
[ -n "$url" ] || { echo "slots-server did not start"; cat "$work/server.err"; exit 1; }

# A first run: the welcome's payout ends at spin 0, which starts the periodic minigame; seed 6 draws
# the wheel, which plays by itself.
cat >"$work/script.txt" <<'SCRIPT'
seed 6
now 1767225600
wait 3600
tap-id welcomePicture
wait 30000
tap-id spinButton
wait 6000
tap-id spinButton
wait 6000
tap-id spinButton
wait 6000
tap-id leaderboardsButton
wait-replies
wait 1500
dump toasts
dump tree
dump store
SCRIPT
echo "screenshot $out/leaderboard-alltime.png" >>"$work/script.txt"
cat >>"$work/script.txt" <<'SCRIPT'
tap-id leaderboardBoards
wait 100
SCRIPT
echo "screenshot $out/leaderboard-chooser.png" >>"$work/script.txt"

"$slots" --headless --script "$work/script.txt" --documents "$work/docs" --device-id scenario-phone \
  --server "$url" >"$work/run.out"

fail() { echo "FAIL: $1"; echo "--- driver output"; cat "$work/run.out"; exit 1; }
grep -q '^Score submitted successfully\.$' "$work/run.out" || fail "no submission toast"
grep -q '^Loading highscores\.\.\.$' "$work/run.out" || fail "no loading toast"
grep -q 'leaderboardOwnRow' "$work/run.out" || fail "the player's own row is not on the panel"
name=$(sed -n 's/^  "username": "\(.*\)",$/\1/p' "$work/run.out" | head -1)
[ -n "$name" ] || fail "no username in the store"
# The own row: its card, then the avatar, the name and the score.
grep -A3 'roundedrect id=leaderboardOwnRow' "$work/run.out" | grep -q "text=\"$name\"" ||
  fail "the player's name $name is not on their own row"
grep -q 'text id=leaderboardTitle text="All Time"' "$work/run.out" || fail "not the all-time board"
[ -s "$out/leaderboard-alltime.png" ] || fail "no screenshot"
echo "ok: $name on the all-time board of $url"
