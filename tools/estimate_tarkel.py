#!/usr/bin/env python3
"""Monte Carlo estimate of a machine's return and feature frequencies, read from its JSON files.

    python3 tools/estimate_tarkel.py [--machine resources/machines/tarkel] [--spins 4000000] [--seed 1]

It plays paid spins the way the game scores them and prints the return to player (RTP) split by
source, the hit rate and how often each feature comes up. It is a design aid for tuning the data;
the C++ simulator in tools/ replaces it once it exists.

Modelled exactly as the game plays a spin:
  - the draw: per result row, a forced row with chance forcedResultPercentage (a uniformly chosen
    forcedCombos entry), otherwise per column a weighted draw of x from 1 to total - 1 over icons
    1..maxReelNumber (so icon 1 weighs one less than its odds); a second spreading wild from the
    weighted draw in one spin becomes icon 1;
  - result row 1 is the bottom visible row; a rowsTall 2 icon covers the row below it;
  - scatters counted as they are fed in (hidden ones too); scatterIconsNeeded or more award
    freeSpinsFromScatters free spins, played out (with retriggers) and added to the round's win;
  - the spreading wild's orbs: each turns a random non-wild position into a wild of multiplier 0,
    and after each orb the spreading wild settles into a multiplier-0 wild with chance 1 in 3;
    each landing-effects drawing (one at the stop, one per orb) counts every bonus icon on screen,
    and the bonus factor 2 x count applies only on spins scored after orbs;
  - the left-to-right line scoring with wild substitution, summed wild multipliers (1 when the sum
    is 0), all-wild lines paid from the first non-spreading wild's row, minComboForPayout.

Left out (reported as counts only, or not at all):
  - minigame prizes (they scale with the player's level, not the bet) and level-up, gift, powerup,
    double-credits and rewarded-video credits;
  - the periodic minigame every miniGameAfterXSpins spins (its rate is printed);
  - restarted column stops in the scatter schedule, which can feed a column's scatters twice;
  - developer hooks of the debug console.
"""

import argparse
import json
import math
import multiprocessing
import os
import random
import sys


def load(folder):
    def read(name):
        with open(os.path.join(folder, name)) as f:
            return json.load(f)

    machine, reels, odds, combos = (read(n) for n in ("machinedata.json", "reeldata.json", "odds.json",
                                                      "winningcombos.json"))
    icons = reels["reelIcons"]
    specials = [ic["special"] if isinstance(ic["special"], dict) else {} for ic in icons]
    pays = combos["winAmounts"]
    min_combo = []
    for row in pays[:len(icons)]:
        found = None
        for count, entry in enumerate(row, start=1):
            if entry != 0:
                found = count
                break
        min_combo.append(found)
    first_plain_wild = next((i for i, s in enumerate(specials) if s.get("wild") and not s.get("wildSpread")), None)
    max_win = max((v for row in pays[:len(icons)] for v in row if isinstance(v, (int, float))), default=0)
    return {
        "odds": [ic["odds"] for ic in icons],
        "tall": [ic.get("rowsTall", 1) for ic in icons],
        "specials": specials,
        "columns": [c["maxReelNumber"] for c in reels["reelData"]],
        "rows": reels["data"]["totalReelsTall"],
        "forced_pct": odds["forcedResultPercentage"],
        "forced": [[v - 1 for v in combo] for combo in odds["forcedCombos"]],
        "paylines": [[p - 1 for p in line] for line in combos["paylines"]],
        "pays": pays,
        "min_combo": min_combo,
        "first_plain_wild": first_plain_wild,
        "max_win": max_win,
        "scatters_needed": machine["reels"]["scatterIconsNeeded"],
        "free_spins": machine["reels"]["freeSpinsFromScatters"],
        "minigame_every": machine["reels"]["miniGameAfterXSpins"],
    }


class Machine:
    def __init__(self, m, rng):
        self.m = m
        self.by_pay = {}  # (pay icon id, count, multiplier) -> summed line pays, for --breakdown
        self.rng = rng
        self.C = len(m["columns"])
        self.R = m["rows"]
        self.totals = [sum(m["odds"][:mx]) for mx in m["columns"]]
        sp = m["specials"]
        self.is_wild = [bool(s.get("wild")) for s in sp]
        self.is_spread = [bool(s.get("wildSpread")) for s in sp]
        self.is_scatter = [bool(s.get("scatter")) for s in sp]
        self.is_bonus_badge = [bool(s.get("bonus") and s.get("showIcon")) for s in sp]
        self.is_minigame = [bool(s.get("minigame") and s.get("rotateIcon")) for s in sp]
        self.diamond_value = [2 if s.get("diamondChest") else 1 if s.get("diamonds") else 0 for s in sp]
        self.multiplier = [s.get("multiplier", 0) for s in sp]

    def draw_position(self, c, spread_drawn):
        odds = self.m["odds"]
        x = self.rng.randint(1, self.totals[c] - 1)
        i = 0
        while odds[i] <= x:
            x -= odds[i]
            i += 1
        if self.is_spread[i]:
            if spread_drawn[0]:
                return 0
            spread_drawn[0] = True
        return i

    def spin(self):
        """One spin's outcome: (line win in bets, scatters, minigame flag, diamond units, stats)."""
        m, C, R = self.m, self.C, self.R
        rng = self.rng
        spread_drawn = [False]
        result = []  # result[r][c], r = 0 is the bottom visible row
        forced_rows = 0
        for _ in range(R):
            if rng.random() < m["forced_pct"]:
                result.append(list(rng.choice(m["forced"])))
                forced_rows += 1
            else:
                result.append([self.draw_position(c, spread_drawn) for c in range(C)])
        scatters = sum(1 for row in result for v in row if self.is_scatter[v])

        # Visible grid, top row first, with tall icons covering the row below them.
        grid = [[result[R - 1 - r][c] for c in range(C)] for r in range(R)]
        tall_cover = [[False] * C for _ in range(R)]
        for c in range(C):
            r = 0
            while r < R - 1:
                v = grid[r][c]
                if self.m["tall"][v] > 1 and not tall_cover[r][c]:
                    for k in range(1, self.m["tall"][v]):
                        if r + k < R:
                            grid[r + k][c] = v
                            tall_cover[r + k][c] = True
                r += 1
        flat = [grid[r][c] for r in range(R) for c in range(C)]
        wild = [self.is_wild[v] for v in flat]
        mult = [self.multiplier[v] for v in flat]
        role = [True] * len(flat)  # the icon still has its own role (not turned wild by an orb)
        minigame = any(self.is_minigame[v] for v in flat)
        diamonds = sum(self.diamond_value[v] for v in flat)

        bonus_icons = 0
        orbs = 0
        spreaders = [p for p, v in enumerate(flat) if self.is_spread[v]]
        if spreaders:
            def badges():
                return sum(1 for p, v in enumerate(flat) if role[p] and self.is_bonus_badge[v])

            bonus_icons += badges()  # the drawing at the stop
            active = list(spreaders)
            while active:
                for s in list(active):
                    candidates = [p for p in range(len(flat)) if not wild[p]]
                    target = rng.choice(candidates) if candidates else s
                    wild[target], mult[target], role[target] = True, 0, False
                    orbs += 1
                    if rng.randint(1, 3) == 1:
                        mult[s], role[s] = 0, False
                        active.remove(s)
                    bonus_icons += badges()

        total = 0.0
        five = False
        for line in m["paylines"]:
            first = line[0]
            value = flat[first]
            first_wild = wild[first]
            settled = not first_wild
            msum = mult[first] if first_wild else 0
            wilds = 1 if first_wild else 0
            count = 1
            all_wild = False
            for p in line[1:]:
                cur_wild = wild[p]
                if cur_wild:
                    msum += mult[p]
                    wilds += 1
                if not cur_wild and first_wild and not settled:
                    value = flat[p]
                    settled = True
                if not settled or cur_wild or flat[p] == value:
                    count += 1
                    if count == C:
                        all_wild = wilds == 5
                        break
                else:
                    break
            if count == 5:
                five = True
            if msum == 0:
                msum = 1
            mc = m["min_combo"][value] if value < len(m["min_combo"]) else None
            if mc is not None and mc <= count:
                pay_icon = m["first_plain_wild"] if all_wild else value
                entry = m["pays"][pay_icon][count - 1]
                if isinstance(entry, (int, float)):
                    total += entry * msum
                    key = (pay_icon + 1, count, msum)
                    self.by_pay[key] = self.by_pay.get(key, 0.0) + entry * msum
        if orbs and bonus_icons > 0:
            total *= 2 * bonus_icons
        return total, scatters, minigame, diamonds, five, orbs, bonus_icons, forced_rows


def play(args):
    folder, spins, seed = args
    m = load(folder)
    mc = Machine(m, random.Random(seed))
    s = dict(paid=0, win=0.0, win_sq=0.0, base=0.0, fs_win=0.0, bonus_win=0.0, hits=0, round_hits=0,
             fs_triggers=0, fs_played=0, minigames=0, diamonds=0, fives=0, orb_spins=0, bonus_spins=0,
             big=0, celebration=0, max_win=0.0, forced_spins=0, orb_win=0.0)
    for _ in range(spins):
        s["paid"] += 1
        win, scat, mini, dia, five, orbs, bonus, forced = mc.spin()
        s["base"] += win
        s["hits"] += win > 0
        s["minigames"] += mini
        s["diamonds"] += dia
        s["fives"] += five
        s["orb_spins"] += orbs > 0
        if orbs:
            s["orb_win"] += win
        s["forced_spins"] += forced > 0
        if orbs and bonus:
            s["bonus_spins"] += 1
            s["bonus_win"] += win - win / (2 * bonus)
        round_win = win
        owed = m["free_spins"] if scat >= m["scatters_needed"] else 0
        if owed:
            s["fs_triggers"] += 1
        while owed:
            owed -= 1
            s["fs_played"] += 1
            fwin, fscat, fmini, fdia, _, _, _, _ = mc.spin()
            s["fs_win"] += fwin
            round_win += fwin
            s["minigames"] += fmini
            s["diamonds"] += fdia
            if fscat >= m["scatters_needed"]:
                owed += m["free_spins"]
        s["win"] += round_win
        s["win_sq"] += round_win * round_win
        s["round_hits"] += round_win > 0
        s["big"] += round_win >= 20
        s["celebration"] += round_win >= 0.25 * m["max_win"]
        s["max_win"] = max(s["max_win"], round_win)
    s["by_pay"] = mc.by_pay
    return s


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--machine", default=os.path.join(here, "..", "resources", "machines", "tarkel"))
    ap.add_argument("--spins", type=int, default=4_000_000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--breakdown", action="store_true", help="line return by icon, count and multiplier")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    a = ap.parse_args()

    jobs = max(1, a.jobs)
    chunk = a.spins // jobs
    with multiprocessing.Pool(jobs) as pool:
        parts = pool.map(play, [(a.machine, chunk, a.seed * 1000 + j) for j in range(jobs)])
    by_pay = {}
    for p in parts:
        for k, v in p.pop("by_pay").items():
            by_pay[k] = by_pay.get(k, 0.0) + v
    t = {k: (max(p[k] for p in parts) if k == "max_win" else sum(p[k] for p in parts)) for k in parts[0]}
    n = t["paid"]
    m = load(a.machine)
    mean = t["win"] / n
    sd = math.sqrt(max(0.0, t["win_sq"] / n - mean * mean))
    pct = lambda v: f"{100 * v / n:6.2f} %"
    every = lambda v: f"1 in {n / v:8.1f}" if v else "never"
    print(f"machine {os.path.normpath(a.machine)}: {n} paid spins, seed {a.seed}")
    print(f"RTP (paid spins + their free spins) {100 * mean:6.2f} %  (+/- {200 * sd / math.sqrt(n):.2f} at 95 %,"
          f" sd {sd:.2f} bets per spin)")
    print(f"  line wins of paid spins           {pct(t['base'])}  (spreading-wild spins {pct(t['orb_win'])},"
          f" of that the bonus factor {pct(t['bonus_win'])})")
    print(f"  free spins                        {pct(t['fs_win'])}")
    print(f"hit rate (paid spin with a line win) {pct(t['hits'])}; rounds that win anything {pct(t['round_hits'])}")
    print(f"free spins triggered                {every(t['fs_triggers'])} paid spins"
          f" ({t['fs_played'] / max(1, t['fs_triggers']):.1f} spins per trigger)")
    print(f"minigame icon landed                {every(t['minigames'])} paid spins (free spins included);"
          f" periodic minigame every {m['minigame_every']} spins")
    print(f"spreading wild spins                {every(t['orb_spins'])}; with bonus factor {every(t['bonus_spins'])}")
    print(f"forced row in                       {every(t['forced_spins'])} spins")
    print(f"five-in-a-row popup                 {every(t['fives'])} spins")
    print(f"wins >= 20 x bet (big win picture)  {every(t['big'])} rounds; >= {0.25 * m['max_win']:g} x bet"
          f" (coin celebration) {every(t['celebration'])} rounds; largest {t['max_win']:g} x bet")
    print(f"diamond icons                       {t['diamonds'] / n:.3f} bet-sized diamond payments per paid spin"
          f" (on top of the bet's own)")
    if a.breakdown:
        print("line return by paying icon and count (all spins, bonus factor not included):")
        for icon in sorted({k[0] for k in by_pay}):
            cells = []
            for count in range(1, len(m["columns"]) + 1):
                v = sum(val for (i, c, _), val in by_pay.items() if i == icon and c == count)
                if v:
                    cells.append(f"{count}: {100 * v / n:5.2f} %")
            print(f"  icon {icon:2d}  " + "   ".join(cells))
        for mult in sorted({k[2] for k in by_pay}):
            v = sum(val for (_, _, mu), val in by_pay.items() if mu == mult)
            print(f"  multiplier {mult:g}: {100 * v / n:6.2f} %")


if __name__ == "__main__":
    sys.exit(main())
