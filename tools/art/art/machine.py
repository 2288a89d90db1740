"""The machine "tarkel": Tarkel, the Moonlit Jewel Kingdom. Background, reel icons, buttons,
flying diamond, modal panel and powerup pictures. Geometry is fixed with the machine's data:
5 x 3 reels, columns centred at 96 + 132 k, reel window x 30..690, y 330..750."""

import math

import cairo

from . import common as C
from . import shapes as S

M = "machines/tarkel/images/"
COLS = [96, 228, 360, 492, 624]
REEL_TOP, REEL_H, REEL_W, ROW_H = 330, 420, 132, 140

# Layout the machine's buttons.json and textfields.json use (also written to docs/ART.md).
BUTTONS = [
    # id, file stem, centre x, centre y
    ("paylineButton", "paylines", 70, 990),
    ("powerupsButton", "powerups", 190, 990),
    ("soundButton", "sound", 360, 990),
    ("soundButtonMute", "soundmute", 360, 990),
    ("leaderboardsButton", "leaderboards", 530, 990),
    ("optionsButton", "options", 650, 990),
    ("lowerBetButton", "betdown", 60, 1150),
    ("higherBetButton", "betup", 270, 1150),
    ("maxBetButton", "maxbet", 408, 1150),
    ("spinButton", "spin", 590, 1150),
]
PLAQUES = [  # label, centre x, centre y, width, height, text field id
    ("CREDITS", 145, 880, 250, 80, "creditsText"),
    ("TOTAL BET", 360, 880, 160, 80, "totalBetText"),
    ("WIN", 575, 880, 250, 80, "amountWonText"),
    ("BET", 165, 1150, 110, 80, "betAmountText"),
]
STATUS = (360, 798, 640, 40)  # machineDataText: centre x, centre y, plate w h

TILES = {
    1: ("#63f7e8", "#04505c"),
    2: ("#7aa0ff", "#12207a"),
    3: ("#8cff7a", "#0b5e24"),
    4: ("#d08cff", "#45107e"),
    5: ("#ff8ad0", "#7e0c50"),
    6: ("#6c86ff", "#0e1660"),
    7: ("#8a70ff", "#160a48"),
    8: ("#5cff86", "#05501c"),
    9: ("#ff6cf4", "#2c0560"),
    10: ("#ffc45a", "#9a2206"),
    11: ("#ff6a6a", "#6e0808"),
    13: ("#90f4ff", "#083e80"),
    14: ("#ffd37a", "#6e3000"),
}


def _tile_surface(i, tall=False):
    h = 280 if tall else 140
    s, ctx = C.surface(132, h)
    light, dark = TILES[i]
    C.glossy_tile(ctx, 4, 4, 124, h - 8, light, dark, seed=f"tile{i}")
    return s, ctx


def _shield_path(ctx, cx, top, w, h):
    """A heraldic shield: flat top with rounded shoulders, straight sides, curved point."""
    x0, x1, r = cx - w / 2, cx + w / 2, w * 0.14
    ctx.new_path()
    ctx.move_to(x0 + r, top)
    ctx.line_to(x1 - r, top)
    ctx.curve_to(x1, top, x1, top, x1, top + r)
    ctx.line_to(x1, top + h * 0.48)
    ctx.curve_to(x1, top + h * 0.78, cx + w * 0.18, top + h * 0.9, cx, top + h)
    ctx.curve_to(cx - w * 0.18, top + h * 0.9, x0, top + h * 0.78, x0, top + h * 0.48)
    ctx.line_to(x0, top + r)
    ctx.curve_to(x0, top, x0, top, x0 + r, top)
    ctx.close_path()


def _wild_crest(ctx, cx):
    """The wild's emblem: an emerald on a gold shield over a green sunburst, and its x2 mark.
    The game lays the "WILD" badge across the shield's middle, so the shield's crown and point
    are what show above and below it."""
    ctx.save()
    C.rrect(ctx, 10, 10, 112, 120, 12)
    ctx.clip()
    rs, rc = C.surface(132, 140)
    C.rays(rc, cx, 62, 120, 12, (0, 0, 0, 0), "#fff27a")
    ctx.set_source_surface(rs, 0, 0)
    ctx.paint_with_alpha(0.35)
    ctx.restore()
    top, w, h = 14, 84, 112
    sh, sc = C.surface(132, 140)
    _shield_path(sc, cx, top + 4, w + 4, h)
    sc.set_source_rgba(0, 0, 0, 0.7)
    sc.fill()
    ctx.set_source_surface(C.blurred(sh, 3), 0, 0)
    ctx.paint()
    _shield_path(ctx, cx, top - 2, w + 4, h + 3)
    ctx.set_source_rgba(*C.col("#2a1000"))
    ctx.fill()
    _shield_path(ctx, cx, top, w, h)
    ctx.set_source(C.lin(cx - w / 2, top, cx + w / 3, top + h, C.GOLD))
    ctx.fill()
    _shield_path(ctx, cx, top + 6, w - 12, h - 14)
    ctx.set_source_rgba(0.35, 0.18, 0, 0.9)
    ctx.fill()
    _shield_path(ctx, cx, top + 7, w - 14, h - 16)
    ctx.set_source(C.rad(cx, top + 34, 4, 76, [(0, "#b070ff"), (0.5, "#4a1496"), (1, "#16043a")]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    ctx.set_source(C.lin(0, top + 7, 0, top + 40, [(0, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    ctx.restore()
    ctx.set_source(C.rad(cx, top + 30, 0, 32, [(0, (0.6, 1, 0.7, 0.8)), (1, (0.6, 1, 0.7, 0))]))
    ctx.arc(cx, top + 30, 32, 0, 2 * math.pi)
    ctx.fill()
    S.gem(ctx, cx, top + 28, 22, "#e0ffe6", "#30e070", "#06602a")
    # a gold star in the shield's point, below the badge
    C.star_path(ctx, cx, top + 86, 11, 5)
    ctx.set_source_rgba(*C.col("#2a1000"))
    ctx.set_line_width(3)
    ctx.stroke_preserve()
    ctx.set_source(C.lin(0, top + 75, 0, top + 97, C.GOLD_TEXT))
    ctx.fill()
    for sx, sy in ((cx - w / 2 + 12, top + 12), (cx + w / 2 - 12, top + 12)):
        C.glossy_circle(ctx, sx, sy, 4.5, "#fff6c2", "#c98a12", rim=1, sheen=0.7)
    C.glossy_circle(ctx, 104, 112, 17, "#ff7ad0", "#8a0a5a", rim=3)
    C.letter(ctx, "x2", 104, 112, 20, face="Titan One", fill="#ffffff", outline="#4a0030", outline_w=3,
             shadow=False, gloss=False)
    C.sparkle(ctx, 24, 30, 8)


def _icon(i):
    tall = i == 7
    if i == 12:
        s, ctx = C.surface(132, 140)
        S.mini_wheel(ctx, 66, 70, 62)
        # a small pointer so the spin reads as a wheel
        ctx.move_to(56, 2)
        ctx.line_to(76, 2)
        ctx.line_to(66, 22)
        ctx.close_path()
        ctx.set_source(C.lin(0, 2, 0, 22, [(0, "#ff8080"), (1, "#b00020")]))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0, 0, 1)
        ctx.set_line_width(2)
        ctx.stroke()
        C.save_png(s, M + "reels/12.png")
        return
    s, ctx = _tile_surface(i, tall)
    cx = 66
    if i == 1:
        C.sticker_emoji(ctx, "cherries", cx, 72, 90)
    elif i == 2:
        C.sticker_emoji(ctx, "lemon", cx, 72, 88, rot=-0.2)
    elif i == 3:
        C.sticker_emoji(ctx, "grapes", cx, 72, 90)
    elif i == 4:
        C.sticker_emoji(ctx, "bell", cx, 72, 90)
    elif i == 5:
        C.sticker_emoji(ctx, "ring", cx, 72, 90)
    elif i == 6:
        C.letter(ctx, "7", cx + 2, 72, 108, fill=[(0, "#ffe0d8"), (0.35, "#ff4a3a"), (1, "#7a0000")],
                 outline="#2a0000", inner="#ffd34a", inner_w=5, outline_w=12)
        C.sparkle(ctx, 90, 40, 9)
    elif i == 7:
        ctx.set_source(C.rad(cx, 118, 0, 70, [(0, (1, 1, 0.85, 0.95)), (0.5, (1, 0.9, 0.6, 0.45)), (1, (1, 0.9, 0.6, 0))]))
        ctx.arc(cx, 118, 70, 0, 2 * math.pi)
        ctx.fill()
        C.sticker_emoji(ctx, "crescent-moon", cx + 18, 112, 64)
        C.sticker_emoji(ctx, "castle", cx, 182, 104)
        C.sticker_emoji(ctx, "crown", cx, 52, 72)
        for x, y, r in ((28, 100, 7), (104, 150, 6), (30, 232, 6), (100, 240, 8)):
            C.sparkle(ctx, x, y, r)
    elif i == 8:
        _wild_crest(ctx, cx)
    elif i == 9:
        ctx.set_source(C.rad(cx, 54, 0, 62, [(0, (0.6, 1, 1, 0.85)), (1, (0.6, 0.9, 1, 0))]))
        ctx.arc(cx, 54, 62, 0, 2 * math.pi)
        ctx.fill()
        C.sticker_emoji(ctx, "crystal-ball", cx, 62, 90, color="#bff8ff")
        C.sticker_emoji(ctx, "high-voltage", 28, 34, 34, rot=-0.3)
        C.sticker_emoji(ctx, "high-voltage", 104, 108, 32, rot=0.3)
    elif i == 10:
        ctx.set_source(C.rad(cx, 62, 0, 64, [(0, (1, 1, 0.7, 0.95)), (1, (1, 0.8, 0.2, 0))]))
        ctx.arc(cx, 62, 64, 0, 2 * math.pi)
        ctx.fill()
        C.sticker_emoji(ctx, "glowing-star", cx, 64, 100)
    elif i == 11:
        for x, y in ((30, 112), (102, 112)):
            S.coin(ctx, x, y, 13)
        C.sticker_emoji(ctx, "money-bag", cx, 60, 92)
    elif i == 13:
        S.gem(ctx, cx, 70, 40)
        S.gem(ctx, 30, 108, 14, "#ffd0f0", "#ff3aa0", "#8a0050")
        S.gem(ctx, 104, 108, 14, "#d0ffd8", "#20d060", "#06602a")
    elif i == 14:
        S.chest(ctx, cx, 80, 92, 76, open_=True)
        C.letter(ctx, "x2", 102, 30, 24, face="Titan One", fill="#ffffff", outline="#2a0a50", outline_w=3, gloss=False)
    C.save_png(s, M + f"reels/{i}.png")


# ---------------------------------------------------------------- background


def _castle_layer(ctx, base_y, color, window, r, scale=1.0, x_shift=0):
    ctx.set_source_rgba(*C.col(color))
    x = -20 + x_shift
    towers = []
    while x < 760:
        w = r.randint(36, 80) * scale
        h = r.randint(40, 150) * scale
        ctx.rectangle(x, base_y - h, w, h + 400)
        towers.append((x, w, h))
        # pointed roof or battlements
        if r.random() < 0.55:
            ctx.move_to(x - 4, base_y - h)
            ctx.line_to(x + w / 2, base_y - h - w * 1.1)
            ctx.line_to(x + w + 4, base_y - h)
            ctx.close_path()
        else:
            for k in range(int(w // 12)):
                ctx.rectangle(x + k * 12, base_y - h - 9 * scale, 7, 10 * scale)
        x += w + r.randint(-8, 16)
    ctx.fill()
    for x, w, h in towers:
        for k in range(r.randint(0, 3)):
            wx = x + r.uniform(0.2, 0.7) * w
            wy = base_y - h + r.uniform(0.15, 0.8) * h
            ctx.set_source(C.rad(wx + 3, wy + 5, 0, 14, [(0, window[:3] + (0.5,)), (1, window[:3] + (0,))]))
            ctx.arc(wx + 3, wy + 5, 14, 0, 2 * math.pi)
            ctx.fill()
            ctx.set_source_rgba(*window)
            C.rrect(ctx, wx, wy, 6 * scale, 10 * scale, 3 * scale)
            ctx.fill()


def background():
    r = C.rng("tarkel-bg")
    s, ctx = C.surface(720, 1280)
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, "#07021c"), (0.18, "#1a0846"), (0.45, "#4a137a"),
                                         (0.62, "#2a0a55"), (1, "#0c0322")]))
    ctx.paint()
    # nebula glow
    neb, nc = C.surface(720, 1280)
    for cx, cy, rr, c in ((140, 200, 220, (1, 0.2, 0.7, 0.45)), (600, 330, 260, (0.2, 0.7, 1, 0.35)),
                          (360, 600, 340, (0.7, 0.2, 1, 0.4)), (80, 700, 200, (0.1, 0.9, 0.8, 0.25))):
        nc.set_source(C.rad(cx, cy, 0, rr, [(0, c), (1, c[:3] + (0,))]))
        nc.paint()
    ctx.set_source_surface(neb, 0, 0)
    ctx.paint()
    # stars
    for _ in range(260):
        x, y = r.uniform(0, 720), r.uniform(0, 900) ** 1.0
        a = r.uniform(0.3, 1.0) * (1 - y / 1100)
        ctx.set_source_rgba(1, 1, 1, a)
        ctx.arc(x, y, r.choice([0.7, 1.0, 1.3, 1.8]), 0, 2 * math.pi)
        ctx.fill()
    for _ in range(18):
        C.sparkle(ctx, r.uniform(10, 710), r.uniform(90, 320), r.uniform(4, 9), r.uniform(0.5, 0.95))
    # the moon
    ctx.set_source(C.rad(575, 190, 40, 220, [(0, (1, 0.95, 0.8, 0.55)), (1, (1, 0.9, 0.7, 0))]))
    ctx.paint()
    ctx.set_source(C.rad(560, 170, 10, 86, [(0, "#fffdf0"), (0.7, "#ffe9b0"), (1, "#e8b86a")]))
    ctx.arc(575, 190, 80, 0, 2 * math.pi)
    ctx.fill()
    for cx, cy, rr in ((550, 170, 14), (600, 215, 10), (590, 160, 7), (545, 220, 8)):
        ctx.set_source_rgba(0.85, 0.65, 0.35, 0.35)
        ctx.arc(cx, cy, rr, 0, 2 * math.pi)
        ctx.fill()
    # castles on the horizon, two depths, then the palace hall floor
    layer, lc = C.surface(720, 1280)
    _castle_layer(lc, 330, "#3a1670", (1, 0.85, 0.5, 0.8), r, 1.1)
    ctx.set_source_surface(C.blurred(layer, 1), 0, 0)
    ctx.paint_with_alpha(0.9)
    layer, lc = C.surface(720, 1280)
    _castle_layer(lc, 338, "#1c0840", (1, 0.8, 0.35, 1), r, 0.8, 10)
    ctx.set_source_surface(layer, 0, 0)
    ctx.paint()
    ctx.set_source(C.lin(0, 320, 0, 960, [(0, "#2b0c5a"), (0.5, "#3c1070"), (1, "#12042c")]))
    ctx.rectangle(0, 336, 720, 640)
    ctx.fill()
    # floor rays from the reel window
    rs, rc = C.surface(720, 1280)
    C.rays(rc, 360, 540, 1400, 28, (0, 0, 0, 0), (1, 0.8, 1, 1))
    ctx.set_source_surface(rs, 0, 0)
    ctx.paint_with_alpha(0.05)

    _logo(ctx)
    _reel_frame(ctx)
    _lower_console(ctx, r)
    C.save_png(s, M + "bg.png", quant=True)


def _logo(ctx):
    ctx.set_source(C.rad(360, 210, 0, 200, [(0, (1, 0.6, 1, 0.35)), (1, (1, 0.6, 1, 0))]))
    ctx.paint()
    # ribbon under the name
    ctx.save()
    ctx.move_to(170, 252)
    ctx.line_to(550, 252)
    ctx.line_to(530, 270)
    ctx.line_to(550, 288)
    ctx.line_to(170, 288)
    ctx.line_to(190, 270)
    ctx.close_path()
    ctx.set_source(C.lin(0, 252, 0, 288, [(0, "#ff5ab0"), (1, "#8a0a5a")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 252, 0, 288, C.GOLD))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.restore()
    C.letter(ctx, "MOONLIT JEWEL KINGDOM", 360, 271, 19, face="Titan One", fill="#fff6d0", outline="#4a0030",
             outline_w=3, tracking=0.08, gloss=False)
    C.letter(ctx, "TARKEL", 360, 196, 104, inner="#fff3b0", inner_w=4, outline_w=14, tracking=0.04)
    # The crown sits tipped on the name's first letter, not above it: the band above the name
    # (y 108 to 170) is where the boosts' countdown badges stand while they run.
    C.sticker_emoji(ctx, "crown", 148, 201, 56, outer="#3a1500", rot=-0.3)
    C.sticker_emoji(ctx, "gem-stone", 570, 200, 44, outer="#12003a", rot=0.25)


def _reel_frame(ctx):
    x, y, w, h = 12, 312, 696, 456
    C.panel(ctx, x, y, w, h, r=30, top="#3a1268", bottom="#1a0636", rim=12)
    C.bulbs(ctx, x + 6, y + 6, w - 12, h - 12, 4.2, 17, 11)
    # reel window: dark glass with columns
    ctx.save()
    C.rrect(ctx, 30, 330, 660, 420, 12)
    ctx.clip()
    ctx.set_source(C.lin(0, 330, 0, 750, [(0, "#140430"), (0.5, "#2a0c55"), (1, "#140430")]))
    ctx.paint()
    for k in range(5):
        x0 = 30 + k * 132
        ctx.set_source(C.lin(x0, 0, x0 + 132, 0, [(0, (0, 0, 0, 0.35)), (0.5, (1, 1, 1, 0.06)), (1, (0, 0, 0, 0.35))]))
        ctx.rectangle(x0, 330, 132, 420)
        ctx.fill()
    ctx.set_source(C.lin(0, 330, 0, 390, [(0, (0, 0, 0, 0.55)), (1, (0, 0, 0, 0))]))
    ctx.paint()
    ctx.set_source(C.lin(0, 690, 0, 750, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    ctx.paint()
    ctx.restore()
    ctx.set_line_width(2)
    for k in range(1, 5):
        xk = 30 + k * 132
        ctx.set_source(C.lin(0, 330, 0, 750, [(0, (1, 0.8, 0.3, 0)), (0.5, (1, 0.85, 0.4, 0.7)), (1, (1, 0.8, 0.3, 0))]))
        ctx.move_to(xk, 334)
        ctx.line_to(xk, 746)
        ctx.stroke()
    ctx.set_source(C.lin(30, 330, 60, 750, C.GOLD))
    ctx.set_line_width(3)
    C.rrect(ctx, 28.5, 328.5, 663, 423, 13)
    ctx.stroke()
    # payline markers on both sides
    for yy in (400, 540, 680):
        for side in (0, 1):
            px = 20 if side == 0 else 700
            d = 1 if side == 0 else -1
            ctx.move_to(px - 6 * d, yy - 9)
            ctx.line_to(px + 6 * d, yy)
            ctx.line_to(px - 6 * d, yy + 9)
            ctx.close_path()
            ctx.set_source(C.lin(0, yy - 9, 0, yy + 9, C.GOLD))
            ctx.fill()


def _plaque(ctx, label, cx, cy, w, h):
    x, y = cx - w / 2, cy - h / 2
    C.gold_rim_rrect(ctx, x, y, w, h, 16, 4)
    ctx.set_source(C.lin(0, y, 0, y + h, [(0, "#0c0220"), (1, "#2a0a4a")]))
    C.rrect(ctx, x + 4, y + 4, w - 8, h - 8, 12)
    ctx.fill()
    ctx.set_source(C.lin(0, y + 4, 0, y + 26, [(0, "#7a2ab0"), (1, "#3a0a6a")]))
    C.rrect(ctx, x + 4, y + 4, w - 8, 22, 12)
    ctx.fill()
    C.letter(ctx, label, cx, y + 15, 15, face="Titan One", fill="#ffe27a", outline="#2a0040", outline_w=2.5,
             tracking=0.1, shadow=False, gloss=False)
    C.gloss(ctx, x + 4, y + 4, w - 8, h - 8, 12, 0.12)


def _lower_console(ctx, r):
    cx, cy, w, h = STATUS
    ctx.set_source_rgba(0.03, 0.0, 0.1, 0.75)
    C.rrect(ctx, cx - w / 2, cy - h / 2, w, h, h / 2)
    ctx.fill()
    ctx.set_source_rgba(1, 0.8, 0.3, 0.5)
    ctx.set_line_width(1.5)
    C.rrect(ctx, cx - w / 2, cy - h / 2, w, h, h / 2)
    ctx.stroke()
    for lab, px, py, pw, ph, _ in PLAQUES[:3]:
        _plaque(ctx, lab, px, py, pw, ph)
    # the console: a glossy dark deck with a gold lip
    ctx.save()
    ctx.move_to(0, 950)
    ctx.curve_to(200, 930, 520, 930, 720, 950)
    ctx.line_to(720, 1280)
    ctx.line_to(0, 1280)
    ctx.close_path()
    ctx.set_source(C.lin(0, 930, 0, 1280, [(0, "#3a1470"), (0.2, "#1e0842"), (1, "#08011a")]))
    ctx.fill_preserve()
    ctx.clip()
    ctx.set_source(C.rad(360, 1150, 10, 420, [(0, (0.6, 0.2, 1, 0.35)), (1, (0.6, 0.2, 1, 0))]))
    ctx.paint()
    ctx.restore()
    ctx.move_to(0, 950)
    ctx.curve_to(200, 930, 520, 930, 720, 950)
    ctx.set_source(C.lin(0, 0, 720, 0, [(0, "#8a5400"), (0.5, "#fff0a0"), (1, "#8a5400")]))
    ctx.set_line_width(4)
    ctx.stroke()
    # wells behind the button clusters
    for x0, x1 in ((8, 318), (322, 708)):
        ctx.set_source_rgba(0, 0, 0, 0.35)
        C.rrect(ctx, x0, 1090, x1 - x0, 120, 40)
        ctx.fill()
    lab, px, py, pw, ph, _ = PLAQUES[3]
    _plaque(ctx, lab, px, py, pw, ph)


# ---------------------------------------------------------------- buttons


def _save_pair(draw, stem, w, h):
    for pressed in (False, True):
        s, ctx = C.surface(w, h)
        draw(ctx, pressed)
        C.save_png(s, M + f"buttons/{stem}{'-over' if pressed else ''}.png")


def _spin(ctx, p):
    d = 3 if p else 0
    C.glossy_circle(ctx, 100, 98 + d, 92 - d, "#7dff6a" if not p else "#3ed040", "#0a6a18" if not p else "#05400c", rim=9,
                    sheen=0.5 if not p else 0.3)
    ctx.set_source(C.rad(100, 98 + d, 60, 84, [(0, (1, 1, 1, 0)), (1, (1, 1, 1, 0.15))]))
    ctx.arc(100, 98 + d, 83 - d, 0, 2 * math.pi)
    ctx.fill()
    C.letter(ctx, "SPIN", 100, 100 + d, 54, fill=[(0, "#ffffff"), (1, "#fff2b0")], outline="#0a3a08", outline_w=8,
             max_w=140)
    C.sparkle(ctx, 142, 52 + d, 11)


def _round_icon(ctx, p, w, h, glyph, light="#b060ff", dark="#3a0a80"):
    d = 2 if p else 0
    r = min(w, h) / 2 - 5
    C.glossy_circle(ctx, w / 2, h / 2 - 1 + d, r - d, light if not p else C.mix(light, "#000000", 0.3),
                    dark if not p else C.mix(dark, "#000000", 0.3), rim=5)
    glyph(ctx, w / 2, h / 2 + d, r)


def _plus_minus(minus):
    def g(ctx, cx, cy, r):
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for lw, c in ((r * 0.42, "#3a1500"), (r * 0.26, None)):
            ctx.move_to(cx - r * 0.45, cy)
            ctx.line_to(cx + r * 0.45, cy)
            if not minus:
                ctx.move_to(cx, cy - r * 0.45)
                ctx.line_to(cx, cy + r * 0.45)
            ctx.set_line_width(lw)
            if c:
                ctx.set_source_rgba(*C.col(c))
            else:
                ctx.set_source(C.lin(0, cy - r * 0.45, 0, cy + r * 0.45, C.GOLD_TEXT))
            ctx.stroke()
    return g


def _icon_button(emoji_name, caption, light, dark):
    def draw(ctx, p):
        d = 2 if p else 0
        w, h = 110, 80
        fac = 0.3 if p else 0
        C.pill(ctx, 4, 4 + d, w - 8, h - 10, C.mix(light, "#000000", fac), C.mix(dark, "#000000", fac), rim=4, r=20)
        if callable(emoji_name):
            emoji_name(ctx, w / 2, 32 + d)
        else:
            C.sticker_emoji(ctx, emoji_name, w / 2, 32 + d, 38, width=2, outer="#1a0030", color="#ffffff")
        C.letter(ctx, caption, w / 2, 61 + d, 13, face="Titan One", fill="#fff3c0", outline="#1a0030", outline_w=2.5,
                 shadow=False, gloss=False, tracking=0.05, max_w=92)
    return draw


def _payline_glyph(ctx, cx, cy):
    pts = [(-24, 8), (-12, -8), (0, 8), (12, -8), (24, 8)]
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for lw, c in ((9, "#1a0030"), (5, None)):
        for k, (x, y) in enumerate(pts):
            (ctx.move_to if k == 0 else ctx.line_to)(cx + x, cy + y)
        ctx.set_line_width(lw)
        ctx.set_source_rgba(*C.col(c)) if c else ctx.set_source(C.lin(0, cy - 10, 0, cy + 10, C.GOLD_TEXT))
        ctx.stroke()
    for x in (-24, 24):
        ctx.set_source_rgba(1, 0.3, 0.5, 1)
        ctx.arc(cx + x, cy + 8, 4.5, 0, 2 * math.pi)
        ctx.fill()


def _maxbet(ctx, p):
    d = 2 if p else 0
    fac = 0.3 if p else 0
    C.pill(ctx, 4, 4 + d, 162, 68, C.mix("#ff8a3a", "#000000", fac), C.mix("#a01800", "#000000", fac), rim=5)
    C.letter(ctx, "MAX BET", 85, 39 + d, 30, fill=[(0, "#ffffff"), (1, "#ffe9a0")], outline="#4a0800", outline_w=5,
             max_w=138)


def buttons():
    _save_pair(_spin, "spin", 200, 200)
    _save_pair(lambda c, p: _round_icon(c, p, 90, 90, _plus_minus(False), "#5cc8ff", "#0a3a9a"), "betup", 90, 90)
    _save_pair(lambda c, p: _round_icon(c, p, 90, 90, _plus_minus(True), "#5cc8ff", "#0a3a9a"), "betdown", 90, 90)
    _save_pair(_maxbet, "maxbet", 170, 80)
    _save_pair(_icon_button(_payline_glyph, "PAYLINES", "#a45cff", "#3a0a80"), "paylines", 110, 80)
    _save_pair(_icon_button("high-voltage", "POWER UPS", "#a45cff", "#3a0a80"), "powerups", 110, 80)
    _save_pair(_icon_button("trophy", "LEADERS", "#a45cff", "#3a0a80"), "leaderboards", 110, 80)
    _save_pair(_icon_button("gear", "OPTIONS", "#a45cff", "#3a0a80"), "options", 110, 80)

    def speaker(name):
        def g(ctx, cx, cy, r):
            C.sticker_emoji(ctx, name, cx, cy, r * 1.1, width=2, outer="#1a0030")
        return g
    _save_pair(lambda c, p: _round_icon(c, p, 80, 80, speaker("speaker-high-volume")), "sound", 80, 80)
    _save_pair(lambda c, p: _round_icon(c, p, 80, 80, speaker("muted-speaker"), "#8a7aa0", "#2a2040"), "soundmute", 80, 80)


# ---------------------------------------------------------------- the rest of the folder


def extras():
    s, ctx = C.surface(48, 48)
    S.gem(ctx, 24, 26, 18)
    C.save_png(s, M + "diamond.png")

    s, ctx = C.surface(640, 1000)
    C.panel(ctx, 4, 4, 632, 992, r=34, top="#3c1470", bottom="#14042e", rim=10)
    C.save_png(s, M + "modalBG.png", quant=True)

    pics = {
        "doubleDiamonds": lambda c: (S.gem(c, 56, 64, 30), S.gem(c, 86, 76, 24, "#ffd0f0", "#ff3aa0", "#8a0050"),
                                     _x2(c)),
        "minigameOdds": lambda c: (S.mini_wheel(c, 70, 66, 46), C.sticker_emoji(c, "chart-increasing", 104, 104, 44)),
        "doubleCredits": lambda c: (S.coin(c, 58, 64, 30), S.coin(c, 84, 80, 30), _x2(c)),
        "credits": lambda c: (S.coin(c, 48, 84, 26), S.coin(c, 92, 84, 26), S.coin(c, 70, 56, 30)),
        "freeSpins": lambda c: (C.sticker_emoji(c, "slot-machine", 70, 66, 88),),
        "miniGame": lambda c: (S.mini_wheel(c, 70, 70, 54),),
    }
    for name, draw in pics.items():
        s, ctx = C.surface(140, 140)
        C.glossy_tile(ctx, 4, 4, 132, 132, "#b070ff", "#2a0a60", r=24)
        draw(ctx)
        C.save_png(s, M + f"powerups/{name}.png")


def _x2(ctx):
    C.letter(ctx, "x2", 100, 108, 34, fill=C.GOLD_TEXT, outline="#3a0a50", outline_w=5)


def build():
    for i in range(1, 15):
        _icon(i)
    background()
    buttons()
    extras()
