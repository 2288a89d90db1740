"""Shared pictures of the machine scene and the app's screens under resources/images/ (and the
splash at resources/splash.png): badges, top bar, diamonds, menu, settings, profile, pay screens,
splash, welcome and the watch-a-video popup."""

import math

import cairo

from . import common as C
from . import shapes as S

I = "images/"


# name, word, body light / mid / dark, canvas width, pill width. The game scales a badge to about
# 44 px tall over its icon's centre (the bonus one a little smaller and narrower), so the pill fills
# the canvas's height, the word fills the pill, and the pill stays within the 124 px tile.
BADGES = (("wild", "WILD", "#6dff8e", "#10a040", "#03401c", 240, 228),
          ("bonus", "BONUS", "#ff7a8a", "#c8102c", "#4a0010", 260, 252),
          ("scatter", "SCATTER", "#d488ff", "#7a1ed0", "#2a0660", 300, 276))


def _badge(ctx, w, pw, word, light, mid, dark):
    x, y, h = (w - pw) / 2, 8, 84
    r = h / 2
    # soft drop shadow, then a dark edge so the gold reads on any tile
    sh, sc = C.surface(w, 100)
    sc.set_source_rgba(0, 0, 0, 0.75)
    C.rrect(sc, x, y + 4, pw, h, r)
    sc.fill()
    ctx.set_source_surface(C.blurred(sh, 3), 0, 0)
    ctx.paint()
    ctx.set_source_rgba(*C.col("#2a1000"))
    C.rrect(ctx, x - 2, y - 2, pw + 4, h + 4, r + 2)
    ctx.fill()
    # gold rim with a bevel: light top, dark bottom, a dark line inside it
    rim = 7
    ctx.set_source(C.lin(0, y, 0, y + h, [(0, "#fffbe0"), (0.3, "#ffd54a"), (0.55, "#b87a0a"), (0.8, "#ffe27a"),
                                          (1, "#8a5200")]))
    C.rrect(ctx, x, y, pw, h, r)
    ctx.fill()
    ctx.set_source_rgba(0.3, 0.14, 0, 0.95)
    C.rrect(ctx, x + rim - 1.5, y + rim - 1.5, pw - 2 * rim + 3, h - 2 * rim + 3, r - rim + 1.5)
    ctx.fill()
    ix, iy, iw, ih, ir = x + rim, y + rim, pw - 2 * rim, h - 2 * rim, r - rim
    ctx.save()
    C.rrect(ctx, ix, iy, iw, ih, ir)
    ctx.clip()
    ctx.set_source(C.lin(0, iy, 0, iy + ih, [(0, light), (0.45, mid), (1, dark)]))
    ctx.paint()
    ctx.set_source(C.rad(w / 2, iy + ih * 0.55, 4, iw * 0.55, [(0, (1, 1, 1, 0.22)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    # glass: a bright band over the top half, a faint reflected light along the bottom
    ctx.set_source(C.lin(0, iy, 0, iy + ih * 0.5, [(0, (1, 1, 1, 0.7)), (1, (1, 1, 1, 0.08))]))
    C.rrect(ctx, ix + 6, iy + 2, iw - 12, ih * 0.46, ih * 0.23)
    ctx.fill()
    ctx.set_source(C.lin(0, iy + ih * 0.75, 0, iy + ih, [(0, (1, 1, 1, 0)), (1, (1, 1, 1, 0.25))]))
    C.rrect(ctx, ix + 10, iy + ih * 0.75, iw - 20, ih * 0.25 - 2, ih * 0.12)
    ctx.fill()
    ctx.restore()
    C.letter(ctx, word, w / 2, y + h / 2 + 1, 58, fill=[(0, "#ffffff"), (0.45, "#fff2a0"), (1, "#ffb319")],
             outline="#2a0a00", outline_w=6, max_w=iw - 26, tracking=0.04)
    C.sparkle(ctx, x + pw - 30, y + 14, 11)
    C.sparkle(ctx, x + 26, y + h - 10, 6, 0.8)


def badges():
    for name, word, light, mid, dark, w, pw in BADGES:
        s, ctx = C.surface(w, 100)
        _badge(ctx, w, pw, word, light, mid, dark)
        C.save_png(s, I + f"{name}.png")


def top_bar():
    s, ctx = C.surface(720, 84)
    ctx.set_source(C.lin(0, 0, 0, 84, [(0, "#4a1a8a"), (0.5, "#2a0a5a"), (1, "#14042e")]))
    ctx.rectangle(0, 0, 720, 80)
    ctx.fill()
    ctx.set_source(C.lin(0, 78, 0, 84, C.GOLD))
    ctx.rectangle(0, 78, 720, 6)
    ctx.fill()
    C.gloss(ctx, 0, 0, 720, 80, 0, 0.18)
    # the name plate (the player's name is written on it in black)
    C.gold_rim_rrect(ctx, 40, 22, 240, 40, 20, 3)
    ctx.set_source(C.lin(0, 25, 0, 59, [(0, "#fffaf0"), (1, "#e8dcc0")]))
    C.rrect(ctx, 43, 25, 234, 34, 17)
    ctx.fill()
    C.save_png(s, I + "top-bar.png")

    s, ctx = C.surface(330, 84)
    # level-bar trough: the bar itself (x 330..600 on the canvas) is drawn by the game over it
    C.gold_rim_rrect(ctx, 30, 24, 290, 36, 18, 4)
    ctx.set_source(C.lin(0, 28, 0, 56, [(0, "#05010f"), (1, "#22104a")]))
    C.rrect(ctx, 34, 28, 282, 28, 14)
    ctx.fill()
    C.save_png(s, I + "top-bar-diamonds-bg.png")

    s, ctx = C.surface(52, 52)
    S.gem(ctx, 26, 28, 20)
    C.save_png(s, I + "top-bar-diamond.png")

    s, ctx = C.surface(64, 64)
    C.glossy_circle(ctx, 32, 31, 28, "#b070ff", "#3a0a80", rim=4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for yy in (22, 31, 40):
        for lw, c in ((8, "#1a0030"), (4.5, "#ffffff")):
            ctx.move_to(21, yy)
            ctx.line_to(43, yy)
            ctx.set_line_width(lw)
            ctx.set_source_rgba(*C.col(c))
            ctx.stroke()
    C.save_png(s, I + "menu-button.png")

    s, ctx = C.surface(520, 170)
    C.pill(ctx, 10, 30, 500, 110, "#5cd8ff", "#0a3a9a", rim=7)
    C.letter(ctx, "MORE DIAMONDS!", 280, 86, 46, max_w=360)
    S.gem(ctx, 58, 84, 34)
    C.sparkle(ctx, 480, 50, 12)
    C.save_png(s, I + "more-diamonds.png")


def coin_explode():
    d = I + "coinexplode/"
    for name, text, fill in (("bigwin", "BIG WIN", C.GOLD_TEXT),
                             ("awesome", "AWESOME!", [(0, "#ffffff"), (0.5, "#7af4ff"), (1, "#1a6cff")])):
        s, ctx = C.surface(600, 220)
        ctx.set_source(C.rad(300, 110, 0, 280, [(0, (1, 0.8, 0.3, 0.45)), (1, (1, 0.8, 0.3, 0))]))
        ctx.paint()
        C.letter(ctx, text, 300, 112, 120, fill=fill, inner="#fff6c0", inner_w=5, outline_w=16, max_w=560)
        for x, y, r in ((60, 40, 16), (540, 60, 14), (520, 180, 10), (90, 180, 12)):
            C.sparkle(ctx, x, y, r)
        C.save_png(s, d + f"{name}.png")

    s, ctx = C.surface(700, 320)
    rs, rc = C.surface(700, 320)
    C.rays(rc, 350, 160, 420, 24, (0, 0, 0, 0), (1, 0.85, 0.3, 1))
    ctx.set_source_surface(rs, 0, 0)
    ctx.mask(C.rad(350, 160, 20, 330, [(0, (0, 0, 0, 0.6)), (1, (0, 0, 0, 0))]))
    # ribbon behind MEGA WIN
    ctx.move_to(40, 180)
    ctx.line_to(660, 180)
    ctx.line_to(630, 215)
    ctx.line_to(660, 250)
    ctx.line_to(40, 250)
    ctx.line_to(70, 215)
    ctx.close_path()
    ctx.set_source(C.lin(0, 180, 0, 250, [(0, "#ff4ab0"), (1, "#8a005a")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 180, 0, 250, C.GOLD))
    ctx.set_line_width(4)
    ctx.stroke()
    C.letter(ctx, "JACKPOT CELEBRATION", 350, 216, 26, face="Titan One", fill="#fff6d0", outline="#4a0030",
             outline_w=3, tracking=0.08, gloss=False)
    C.letter(ctx, "MEGA WIN", 350, 110, 130, inner="#fff6c0", inner_w=6, outline_w=18, max_w=640)
    C.sticker_emoji(ctx, "crown", 350, 30, 60, outer="#3a1500")
    C.save_png(s, d + "megawin1.png")

    s, ctx = C.surface(260, 640)
    ctx.move_to(130 - 22, 640)
    ctx.line_to(130 + 22, 640)
    ctx.line_to(260, 0)
    ctx.line_to(0, 0)
    ctx.close_path()
    ctx.set_source(C.lin(0, 640, 0, 0, [(0, (1, 1, 0.9, 0.85)), (0.6, (1, 0.95, 0.7, 0.3)), (1, (1, 0.9, 0.6, 0))]))
    ctx.fill()
    s2 = C.blurred(s, 6)
    C.save_png(s2, d + "spotlight.png")

    draws = [
        lambda c: S.coin(c, 32, 32, 26),
        lambda c: (C.star_path(c, 32, 32, 28, 12), c.set_source(C.lin(0, 4, 0, 60, C.GOLD_TEXT)), c.fill()),
        lambda c: S.gem(c, 32, 34, 22),
        lambda c: S.coin(c, 32, 32, 22, face=None),
        lambda c: C.sparkle(c, 32, 32, 28, 1.0, (1, 0.95, 0.6)),
    ]
    for k, draw in enumerate(draws, 1):
        s, ctx = C.surface(64, 64)
        draw(ctx)
        C.save_png(s, d + f"sparkles/{k}.png")


def free_spins():
    d = I + "free-spins/"
    s, ctx = C.surface(690, 560)
    C.panel(ctx, 10, 40, 670, 500, r=40, top="#6a1ab0", bottom="#22064a", rim=10)
    # YOU WON ribbon at the top
    ctx.move_to(150, 8)
    ctx.line_to(540, 8)
    ctx.line_to(520, 40)
    ctx.line_to(540, 72)
    ctx.line_to(150, 72)
    ctx.line_to(170, 40)
    ctx.close_path()
    ctx.set_source(C.lin(0, 8, 0, 72, [(0, "#ff5ab0"), (1, "#8a0a5a")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 8, 0, 72, C.GOLD))
    ctx.set_line_width(4)
    ctx.stroke()
    C.letter(ctx, "YOU WON", 345, 41, 44)
    # the count's digits are placed by the game left of centre; the words sit on the right
    ctx.set_source_rgba(0, 0, 0, 0.25)
    C.rrect(ctx, 40, 140, 400, 260, 30)
    ctx.fill()
    C.letter(ctx, "FREE", 546, 220, 80, max_w=196)
    C.letter(ctx, "SPINS", 546, 320, 80, max_w=196)
    C.letter(ctx, "GOOD LUCK!", 345, 470, 40, face="Titan One", fill="#fff2c0", outline="#2a0040", outline_w=4,
             gloss=False)
    for x, y in ((60, 100), (640, 110), (620, 440), (70, 450)):
        C.sparkle(ctx, x, y, 14)
    C.save_png(s, d + "free-spins-bg.png", quant=True)
    for n in range(10):
        s, ctx = C.surface(180, 240)
        C.letter(ctx, str(n), 90, 122, 230, inner="#fff6c0", inner_w=6, outline_w=18, max_w=160)
        C.save_png(s, d + f"{n}.png")

    s, ctx = C.surface(680, 420)
    C.panel(ctx, 10, 60, 660, 340, r=40, top="#0a8a5a", bottom="#03301e", rim=10, inner_glow="#7affc0")
    C.letter(ctx, "FIVE", 340, 150, 100, max_w=560)
    C.letter(ctx, "OF A KIND!", 340, 260, 92, max_w=600)
    C.letter(ctx, "SUPER LINE WIN", 340, 350, 30, face="Titan One", fill="#fff2c0", outline="#00301a", outline_w=4,
             gloss=False, tracking=0.1)
    for k in range(5):
        C.star_path(ctx, 190 + k * 75, 40, 30 if k == 2 else 24, 12 if k == 2 else 10)
        ctx.set_source(C.lin(0, 10, 0, 70, C.GOLD_TEXT))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.1, 0, 1)
        ctx.set_line_width(3)
        ctx.stroke()
    C.save_png(s, I + "fiveofakind.png", quant=True)


def level_up():
    d = I + "level-up/"
    s, ctx = C.surface(680, 760)
    C.panel(ctx, 6, 20, 668, 734, r=40, top="#5a1aa0", bottom="#1c0640", rim=10)
    # the level number (black) sits on the star at y 80
    ctx.set_source(C.rad(340, 80, 0, 120, [(0, (1, 0.9, 0.4, 0.7)), (1, (1, 0.9, 0.4, 0))]))
    ctx.paint()
    C.star_path(ctx, 340, 84, 78, 44)
    ctx.set_source(C.lin(0, 10, 0, 160, C.GOLD))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.35, 0.15, 0, 1)
    ctx.set_line_width(4)
    ctx.stroke()
    C.star_path(ctx, 340, 84, 62, 36)
    ctx.set_source(C.lin(0, 30, 0, 140, [(0, "#fffbe0"), (1, "#ffd24a")]))
    ctx.fill()
    C.letter(ctx, "LEVEL", 170, 84, 62, max_w=220)
    C.letter(ctx, "UP!", 510, 84, 62, max_w=200)
    C.letter(ctx, "CONGRATULATIONS", 340, 190, 30, face="Titan One", fill="#fff2c0", outline="#2a0040",
             outline_w=4, gloss=False, tracking=0.08)
    # three columns: reward (x 135), credits (x 340), minigame (x 544); panel centre y 380
    for cx, title in ((135, "REWARD"), (340, "BONUS"), (544, "MINIGAME")):
        ctx.set_source_rgba(0, 0, 0, 0.3)
        C.rrect(ctx, cx - 95, 250, 190, 380, 24)
        ctx.fill()
        ctx.set_source_rgba(1, 0.85, 0.4, 0.45)
        ctx.set_line_width(2)
        C.rrect(ctx, cx - 95, 250, 190, 380, 24)
        ctx.stroke()
        C.letter(ctx, title, cx, 276, 22, face="Titan One", fill="#ffe27a", outline="#2a0040", outline_w=3,
                 gloss=False, tracking=0.08, shadow=False)
    C.save_png(s, d + "bg.png", quant=True)

    for stem, pressed in (("ok-button", False), ("ok-button-pressed", True)):
        s, ctx = C.surface(240, 90)
        dd = 3 if pressed else 0
        f = 0.3 if pressed else 0
        C.pill(ctx, 6, 6 + dd, 228, 74, C.mix("#7dff6a", "#000000", f), C.mix("#0a6a18", "#000000", f), rim=6)
        C.letter(ctx, "OK", 120, 43 + dd, 48, fill=[(0, "#ffffff"), (1, "#fff2b0")], outline="#0a3a08", outline_w=7)
        C.save_png(s, d + f"{stem}.png")
    for stem, pressed in (("minigame-button", False), ("minigame-button-pressed", True)):
        s, ctx = C.surface(180, 150)
        dd = 3 if pressed else 0
        f = 0.3 if pressed else 0
        C.pill(ctx, 6, 6 + dd, 168, 136, C.mix("#ff8a3a", "#000000", f), C.mix("#a01800", "#000000", f), rim=6, r=28)
        C.sticker_emoji(ctx, "clapper-board", 90, 50 + dd, 54, width=2, outer="#3a0800")
        C.letter(ctx, "WATCH TO", 90, 98 + dd, 20, face="Titan One", fill="#ffffff", outline="#4a0800", outline_w=3,
                 gloss=False)
        C.letter(ctx, "UNLOCK", 90, 122 + dd, 24, fill=C.GOLD_TEXT, outline="#4a0800", outline_w=4)
        C.save_png(s, d + f"{stem}.png")
    s, ctx = C.surface(180, 150)
    C.pill(ctx, 6, 6, 168, 136, "#5cff86", "#05501c", rim=6, r=28)
    S.mini_wheel(ctx, 90, 56, 38)
    C.letter(ctx, "UNLOCKED!", 90, 116, 24, max_w=150)
    C.save_png(s, d + "minigame-unlocked.png")

    rewards = {
        "money-bag": lambda c: C.sticker_emoji(c, "money-bag", 70, 70, 110),
        "max-bet": lambda c: (C.glossy_circle(c, 70, 70, 60, "#ff8a3a", "#a01800", rim=5),
                              C.letter(c, "MAX", 70, 56, 34, max_w=96), C.letter(c, "BET", 70, 92, 34, max_w=96)),
        "spins": lambda c: (C.sticker_emoji(c, "slot-machine", 70, 66, 104),),
        "double-diamond": lambda c: (S.gem(c, 56, 64, 34), S.gem(c, 88, 80, 28, "#ffd0f0", "#ff3aa0", "#8a0050"),
                                     C.letter(c, "x2", 100, 116, 36)),
        "diamond": lambda c: (S.gem(c, 70, 70, 46), C.sticker_emoji(c, "up-arrow", 114, 108, 38)),
        "gift": lambda c: C.sticker_emoji(c, "wrapped-gift", 70, 70, 110),
    }
    for name, draw in rewards.items():
        s, ctx = C.surface(140, 140)
        draw(ctx)
        C.save_png(s, d + f"{name}.png")


def gift_boxes():
    d = I + "gift-boxes/"
    for stem, opened in (("giftbg-ALL", False), ("giftselectedbg", True)):
        s, ctx = C.surface(620, 600)
        C.panel(ctx, 8, 40, 604, 552, r=40, top="#b0206a", bottom="#3a0430", rim=10, inner_glow="#ff9ad0")
        ctx.move_to(140, 6)
        ctx.line_to(480, 6)
        ctx.line_to(460, 38)
        ctx.line_to(480, 70)
        ctx.line_to(140, 70)
        ctx.line_to(160, 38)
        ctx.close_path()
        ctx.set_source(C.lin(0, 6, 0, 70, [(0, "#8a4aff"), (1, "#3a0a8a")]))
        ctx.fill_preserve()
        ctx.set_source(C.lin(0, 6, 0, 70, C.GOLD))
        ctx.set_line_width(4)
        ctx.stroke()
        C.letter(ctx, "FREE GIFT", 310, 39, 44)
        if not opened:
            ctx.set_source(C.rad(310, 300, 0, 260, [(0, (1, 0.9, 0.5, 0.6)), (1, (1, 0.9, 0.5, 0))]))
            ctx.paint()
            C.sticker_emoji(ctx, "wrapped-gift", 310, 300, 280, width=6, outer="#3a0430")
            C.letter(ctx, "TAP TO OPEN!", 310, 530, 48)
        else:
            ctx.set_source(C.rad(310, 160, 0, 230, [(0, (1, 0.95, 0.6, 0.8)), (1, (1, 0.9, 0.5, 0))]))
            ctx.paint()
            C.letter(ctx, "YOU GOT", 310, 150, 60)
            # the prize picture sits left at x 20..190 and its text to the right, across the middle
            ctx.set_source_rgba(0, 0, 0, 0.35)
            C.rrect(ctx, 26, 200, 568, 200, 30)
            ctx.fill()
            ctx.set_source_rgba(1, 0.85, 0.4, 0.6)
            ctx.set_line_width(2)
            C.rrect(ctx, 26, 200, 568, 200, 30)
            ctx.stroke()
            C.letter(ctx, "TAP TO COLLECT", 310, 520, 40, face="Titan One", fill="#fff2c0", outline="#3a0430",
                     outline_w=4, gloss=False)
            for x, y in ((60, 110), (560, 110), (80, 460), (540, 460)):
                C.sparkle(ctx, x, y, 14)
        C.save_png(s, d + f"{stem}.png", quant=True)
    prizes = {
        "coins": lambda c: (S.coin(c, 60, 110, 40), S.coin(c, 110, 110, 40), S.coin(c, 85, 66, 44)),
        "minigame": lambda c: S.mini_wheel(c, 85, 85, 78),
        "freespins": lambda c: C.sticker_emoji(c, "slot-machine", 85, 85, 150),
    }
    for name, draw in prizes.items():
        s, ctx = C.surface(170, 170)
        draw(ctx)
        C.save_png(s, d + f"{name}.png")


def pay_screens():
    r = C.rng("pay-bg")
    s, ctx = C.surface(720, 1280)
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, "#1a0646"), (0.5, "#3a0f6e"), (1, "#0c0226")]))
    ctx.paint()
    rs, rc = C.surface(720, 1280)
    C.rays(rc, 360, 500, 1600, 32, (0, 0, 0, 0), (1, 0.8, 1, 1))
    ctx.set_source_surface(rs, 0, 0)
    ctx.paint_with_alpha(0.05)
    for _ in range(120):
        ctx.set_source_rgba(1, 1, 1, r.uniform(0.2, 0.7))
        ctx.arc(r.uniform(0, 720), r.uniform(0, 1280), r.choice([0.8, 1.2, 1.6]), 0, 2 * math.pi)
        ctx.fill()
    ctx.set_source(C.lin(0, 0, 720, 0, C.GOLD))
    ctx.rectangle(0, 0, 720, 6)
    ctx.rectangle(0, 1274, 720, 6)
    ctx.fill()
    C.save_jpg(s, I + "pay-screens/bg.jpg")
    for stem, flip in (("next-button", False), ("back-button", True)):
        s, ctx = C.surface(100, 100)
        C.glossy_circle(ctx, 50, 49, 44, "#ffc45a", "#c05000", rim=5)
        ctx.save()
        ctx.translate(50, 50)
        if flip:
            ctx.scale(-1, 1)
        ctx.move_to(-12, -22)
        ctx.line_to(18, 0)
        ctx.line_to(-12, 22)
        ctx.close_path()
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_source_rgba(0.3, 0.08, 0, 1)
        ctx.set_line_width(10)
        ctx.stroke_preserve()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        ctx.restore()
        C.save_png(s, I + f"arrows/{stem}.png")


def settings_toggles():
    s, ctx = C.surface(121, 128)
    for k, on in ((0, True), (1, False)):
        y = k * 64
        light, dark = ("#7dff6a", "#0a7a18") if on else ("#8a8aa0", "#34344a")
        C.pill(ctx, 3, y + 6, 115, 50, light, dark, rim=4)
        knob = 90 if on else 31
        C.glossy_circle(ctx, knob, y + 31, 22, "#ffffff", "#c8c8d8", rim=3, sheen=0.6)
        label = "ON" if on else "OFF"
        C.letter(ctx, label, 40 if on else 82, y + 31, 20, face="Titan One", fill="#ffffff", outline="#102010",
                 outline_w=3, gloss=False, shadow=False)
    C.save_sheet(s, I + "settings/toggles.png", 121, 64, 2)


def menu_icons():
    icons = {
        "coins": lambda c: (S.coin(c, 32, 56, 22), S.coin(c, 58, 56, 22), S.coin(c, 45, 34, 24)),
        "bonuses": lambda c: C.sticker_emoji(c, "high-voltage", 45, 45, 70, outer="#1a0030"),
        "wifi": lambda c: C.sticker_emoji(c, "trophy", 45, 45, 70, outer="#1a0030"),
        "paylines": lambda c: _payline_icon(c),
        "settings": lambda c: C.sticker_emoji(c, "gear", 45, 45, 70, outer="#1a0030"),
        "bug": lambda c: C.sticker_emoji(c, "lady-beetle", 45, 45, 70, outer="#1a0030"),
    }
    for name, draw in icons.items():
        s, ctx = C.surface(90, 90)
        draw(ctx)
        C.save_png(s, I + f"menu-icons/{name}.png")


def _payline_icon(ctx):
    C.glossy_tile(ctx, 6, 6, 78, 78, "#b070ff", "#3a0a80", r=16, rim=4)
    pts = [(-26, 10), (-13, -12), (0, 10), (13, -12), (26, 10)]
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for lw, c in ((10, "#1a0030"), (6, "#ffd24a")):
        for k, (x, y) in enumerate(pts):
            (ctx.move_to if k == 0 else ctx.line_to)(45 + x, 45 + y)
        ctx.set_line_width(lw)
        ctx.set_source_rgba(*C.col(c))
        ctx.stroke()


def profile():
    # The machine's popup panel, to the picture's edges with the corners of the rounded box the
    # screen lays under it (radius 20), so none of that box shows round it. No title band: the screen
    # puts the avatar frame across its top edge and the name field beside it, along the top.
    s, ctx = C.surface(600, 800)
    C.panel(ctx, 0, 0, 600, 800, r=20, top="#5a1aa0", bottom="#1c0640", rim=9)
    C.save_png(s, I + "myprofile/bg.png", quant=True)


def splash_support_welcome():
    r = C.rng("splash")
    s, ctx = C.surface(720, 1280)
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, "#07021c"), (0.4, "#3a0f6e"), (0.7, "#5a1a8a"), (1, "#12042c")]))
    ctx.paint()
    rs, rc = C.surface(720, 1280)
    C.rays(rc, 360, 520, 1600, 30, (0, 0, 0, 0), (1, 0.85, 0.5, 1))
    ctx.set_source_surface(rs, 0, 0)
    ctx.mask(C.rad(360, 520, 50, 900, [(0, (0, 0, 0, 0.25)), (1, (0, 0, 0, 0))]))
    for _ in range(200):
        ctx.set_source_rgba(1, 1, 1, r.uniform(0.2, 0.9))
        ctx.arc(r.uniform(0, 720), r.uniform(0, 1280), r.choice([0.8, 1.2, 1.8]), 0, 2 * math.pi)
        ctx.fill()
    ctx.set_source(C.rad(360, 500, 40, 330, [(0, (1, 0.7, 1, 0.5)), (1, (1, 0.7, 1, 0))]))
    ctx.paint()
    C.sticker_emoji(ctx, "slot-machine", 360, 420, 300, width=8, outer="#2a0040")
    C.letter(ctx, "TARKEL", 360, 650, 130, inner="#fff6c0", inner_w=6, outline_w=18)
    C.letter(ctx, "SLOTS", 360, 770, 96, fill=[(0, "#ffffff"), (0.5, "#ff9ad8"), (1, "#c0208a")], outline="#3a0030")
    C.letter(ctx, "MOONLIT JEWEL KINGDOM", 360, 860, 30, face="Titan One", fill="#fff2c0", outline="#2a0040",
             outline_w=4, gloss=False, tracking=0.08)
    for x in (210, 300, 420, 510):
        C.sparkle(ctx, x + r.uniform(-20, 20), 560 + r.uniform(-40, 40), r.uniform(10, 18))
    C.letter(ctx, "LOADING...", 360, 1180, 32, face="Titan One", fill="#d8c8ff", outline="#1a0030", outline_w=3,
             gloss=False, tracking=0.1)
    C.save_png(s, "splash.png", quant=True)

    s, ctx = C.surface(200, 76)
    C.pill(ctx, 4, 4, 192, 66, "#5cc8ff", "#0a3a9a", rim=4)
    C.sticker_emoji(ctx, "speech-balloon", 40, 37, 40, width=2, outer="#001a40")
    C.letter(ctx, "SUPPORT", 120, 37, 28, max_w=120, fill=[(0, "#ffffff"), (1, "#dff4ff")], outline="#001a40",
             outline_w=4)
    C.save_png(s, I + "support.png")

    s, ctx = C.surface(640, 900)
    C.panel(ctx, 6, 50, 628, 844, r=44, top="#6a1ab0", bottom="#1c0540", rim=12)
    ctx.set_source(C.rad(320, 380, 0, 300, [(0, (1, 0.9, 0.5, 0.6)), (1, (1, 0.9, 0.5, 0))]))
    ctx.paint()
    C.letter(ctx, "WELCOME!", 320, 60, 92, inner="#fff6c0", inner_w=5, outline_w=14)
    C.letter(ctx, "to the Moonlit Jewel Kingdom", 320, 160, 30, face="Titan One", fill="#fff2c0", outline="#2a0040",
             outline_w=4, gloss=False)
    for k, (x, y) in enumerate(((200, 390), (320, 340), (440, 390), (260, 430), (380, 430))):
        S.coin(ctx, x, y, 52)
    S.gem(ctx, 320, 255, 40)
    C.letter(ctx, "1,000", 320, 560, 120, inner="#fff6c0", inner_w=5, outline_w=16)
    C.letter(ctx, "FREE CREDITS", 320, 660, 60, fill=[(0, "#ffffff"), (1, "#ffe9a0")])
    C.pill(ctx, 140, 730, 360, 100, "#7dff6a", "#0a6a18", rim=7)
    C.letter(ctx, "COLLECT", 320, 780, 54, fill=[(0, "#ffffff"), (1, "#fff2b0")], outline="#0a3a08", outline_w=7)
    C.save_png(s, I + "welcome.png", quant=True)


def ad_popup():
    """Watch-a-video offer, 680 x 600 centred at (360, 600): the two reward halves are the hot zones
    x 61..291 and 435..666, y 780..870 on the canvas, i.e. x 41..271 and 415..646, y 480..570 here."""
    s, ctx = C.surface(680, 600)
    C.panel(ctx, 6, 40, 668, 554, r=40, top="#6a1ab0", bottom="#1c0540", rim=10)
    ctx.move_to(120, 6)
    ctx.line_to(560, 6)
    ctx.line_to(540, 40)
    ctx.line_to(560, 74)
    ctx.line_to(120, 74)
    ctx.line_to(140, 40)
    ctx.close_path()
    ctx.set_source(C.lin(0, 6, 0, 74, [(0, "#ff5ab0"), (1, "#8a0a5a")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 6, 0, 74, C.GOLD))
    ctx.set_line_width(4)
    ctx.stroke()
    C.letter(ctx, "FREE BONUS!", 340, 41, 44)
    C.sticker_emoji(ctx, "clapper-board", 340, 160, 110, width=5, outer="#2a0040")
    C.letter(ctx, "WATCH A SHORT VIDEO", 340, 250, 34, face="Titan One", fill="#ffffff", outline="#2a0040",
             outline_w=4, gloss=False)
    C.letter(ctx, "AND PICK YOUR REWARD", 340, 292, 34, face="Titan One", fill="#ffe27a", outline="#2a0040",
             outline_w=4, gloss=False)
    for (x0, x1, title, sub, light, dark, draw) in (
            (41, 271, "2X CREDITS", "5 MINUTES OF", "#ff8a3a", "#a01800",
             lambda c, cx: (S.coin(c, cx - 22, 390, 30), S.coin(c, cx + 22, 400, 30))),
            (415, 646, "FREE SPINS", "WIN 20", "#5cd8ff", "#0a3a9a",
             lambda c, cx: C.sticker_emoji(c, "slot-machine", cx, 392, 80, width=3, outer="#001a40"))):
        cx = (x0 + x1) / 2
        ctx.set_source_rgba(0, 0, 0, 0.3)
        C.rrect(ctx, x0 - 6, 330, x1 - x0 + 12, 250, 28)
        ctx.fill()
        draw(ctx, cx)
        C.letter(ctx, sub, cx, 452, 26, face="Titan One", fill="#fff2c0", outline="#2a0040", outline_w=3,
                 gloss=False)
        C.pill(ctx, x0, 480, x1 - x0, 90, light, dark, rim=6, r=30)
        C.letter(ctx, title, cx, 525, 38, max_w=x1 - x0 - 30, fill=[(0, "#ffffff"), (1, "#fff2b0")],
                 outline=C.mix(dark, "#000000", 0.5), outline_w=6)
    C.letter(ctx, "OR", 343, 525, 40, face="Titan One", fill="#ffe27a", outline="#2a0040", outline_w=4, gloss=False)
    C.save_png(s, I + "new-adpopup.png", quant=True)

    s, ctx = C.surface(300, 80)
    C.pill(ctx, 4, 4, 292, 70, "#9a8ab0", "#3a3050", rim=4)
    C.letter(ctx, "NO THANKS", 150, 39, 34, face="Titan One", fill="#ffffff", outline="#1a1030", outline_w=4,
             gloss=False)
    C.save_png(s, I + "nothanks.png")


def build():
    badges()
    top_bar()
    coin_explode()
    free_spins()
    level_up()
    gift_boxes()
    pay_screens()
    settings_toggles()
    menu_icons()
    profile()
    splash_support_welcome()
    ad_popup()
