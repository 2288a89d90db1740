"""Pictures of the four minigames under resources/minigames/<name>/images/."""

import math

import cairo

from . import common as C
from . import shapes as S

# The wheel: 14 wedges; the border between wedge i-1 and i lies at floor((i-1)*360/14) degrees
# clockwise from 3 o'clock. Each border is a gold line from the hub to the rim; a test samples it.
WHEEL_SIZE = 600
WHEEL_HUB_R = 48
WHEEL_RIM_INNER = 276
WHEEL_LINE = "#ffd740"
WHEEL_SAMPLE = (70, 260)  # radius range (pixels from the centre) where every border is that colour
SPECIAL = {4, 9, 14}


def wedge_starts():
    return [math.floor((i - 1) * 360 / 14) for i in range(1, 15)]


def wheel():
    d = "minigames/wheel/images/"
    s, ctx = C.surface(WHEEL_SIZE, WHEEL_SIZE)
    c = WHEEL_SIZE / 2
    C.glossy_circle(ctx, c, c, 298, "#ffe680", "#b07000", rim=4, sheen=0)
    starts = wedge_starts() + [360]
    for i in range(1, 15):
        a0, a1 = math.radians(starts[i - 1]), math.radians(starts[i])
        if i in SPECIAL:
            inner, outer = "#c0183a", "#4a0010"
        elif i % 2:
            inner, outer = "#3a4ad0", "#10165a"
        else:
            inner, outer = "#1a9ab0", "#06404e"
        ctx.move_to(c, c)
        ctx.arc(c, c, WHEEL_RIM_INNER, a0, a1)
        ctx.close_path()
        ctx.set_source(C.rad(c, c, WHEEL_HUB_R, WHEEL_RIM_INNER, [(0, inner), (1, outer)]))
        ctx.fill()
    # soft sheen across the face, under the border lines
    ctx.save()
    ctx.arc(c, c, WHEEL_RIM_INNER, 0, 2 * math.pi)
    ctx.clip()
    ctx.set_source(C.rad(c - 80, c - 120, 10, 320, [(0, (1, 1, 1, 0.18)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    ctx.restore()
    # rim ring with bulbs
    ctx.set_line_width(22)
    ctx.set_source(C.lin(0, 0, WHEEL_SIZE, WHEEL_SIZE, C.GOLD))
    ctx.arc(c, c, WHEEL_RIM_INNER + 11, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_width(2)
    ctx.set_source_rgba(0.35, 0.18, 0, 1)
    for rr in (WHEEL_RIM_INNER, WHEEL_RIM_INNER + 22):
        ctx.arc(c, c, rr, 0, 2 * math.pi)
        ctx.stroke()
    for k in range(28):
        a = math.radians(k * 360 / 28 + 6)
        px, py = c + (WHEEL_RIM_INNER + 11) * math.cos(a), c + (WHEEL_RIM_INNER + 11) * math.sin(a)
        ctx.set_source(C.rad(px - 1, py - 1, 0, 6, [(0, "#ffffff"), (0.6, "#fff0a0"), (1, "#ff9a20")]))
        ctx.arc(px, py, 5.5, 0, 2 * math.pi)
        ctx.fill()
    # borders: solid lines, no antialiasing on the colour along the ray's centre
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for a_deg in starts[:-1]:
        a = math.radians(a_deg)
        ctx.move_to(c + WHEEL_HUB_R * math.cos(a), c + WHEEL_HUB_R * math.sin(a))
        ctx.line_to(c + WHEEL_RIM_INNER * math.cos(a), c + WHEEL_RIM_INNER * math.sin(a))
        ctx.set_source_rgba(0.3, 0.15, 0, 0.9)
        ctx.set_line_width(7)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*C.col(WHEEL_LINE))
        ctx.set_line_width(4)
        ctx.stroke()
    C.glossy_circle(ctx, c, c, WHEEL_HUB_R + 4, "#ff7ac0", "#8a0050", rim=7)
    C.star_path(ctx, c, c, 30, 13)
    ctx.set_source(C.lin(0, c - 30, 0, c + 30, C.GOLD_TEXT))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.35, 0.15, 0, 1)
    ctx.set_line_width(2)
    ctx.stroke()
    C.save_png(s, d + "wheel.png", quant=False)

    s, ctx = C.surface(90, 120)
    ctx.move_to(45, 116)
    ctx.curve_to(30, 90, 6, 66, 6, 42)
    ctx.arc(45, 42, 39, math.pi, 0)
    ctx.curve_to(84, 66, 60, 90, 45, 116)
    ctx.close_path()
    ctx.set_source(C.lin(0, 0, 90, 120, [(0, "#ff8a8a"), (0.5, "#e0102a"), (1, "#7a0010")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 0, 0, 120, C.GOLD))
    ctx.set_line_width(5)
    ctx.stroke()
    C.glossy_circle(ctx, 45, 42, 16, "#9af4ff", "#0a5aa0", rim=4)
    C.sparkle(ctx, 30, 24, 8)
    C.save_png(s, d + "arrow.png")

    s, ctx = C.surface(640, 480)
    _payout_panel(ctx, 640, 480, text_y=165)
    C.save_png(s, d + "payoutscreen.png", quant=True)


def _payout_panel(ctx, w, h, text_y):
    C.panel(ctx, 6, 40, w - 12, h - 46, r=40, top="#6a1ab0", bottom="#1c0540", rim=10)
    ctx.move_to(140, 6)
    ctx.line_to(w - 140, 6)
    ctx.line_to(w - 160, 40)
    ctx.line_to(w - 140, 74)
    ctx.line_to(140, 74)
    ctx.line_to(160, 40)
    ctx.close_path()
    ctx.set_source(C.lin(0, 6, 0, 74, [(0, "#ff5ab0"), (1, "#8a0a5a")]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, 6, 0, 74, C.GOLD))
    ctx.set_line_width(4)
    ctx.stroke()
    C.letter(ctx, "YOU WIN!", w / 2, 41, 46)
    # dark well behind the prize the game writes
    ctx.set_source_rgba(0, 0, 0, 0.35)
    C.rrect(ctx, 40, text_y - 90, w - 80, 180, 30)
    ctx.fill()
    ctx.set_source_rgba(1, 0.85, 0.4, 0.6)
    ctx.set_line_width(2)
    C.rrect(ctx, 40, text_y - 90, w - 80, 180, 30)
    ctx.stroke()
    C.letter(ctx, "CREDITS", w / 2, min(h - 60, text_y + 140), 40, face="Titan One", fill="#ffe27a",
             outline="#2a0040", outline_w=4, gloss=False, tracking=0.1)
    for x, y in ((50, 90), (w - 50, 100), (60, h - 40), (w - 60, h - 50)):
        C.sparkle(ctx, x, y, 14)


def _felt_bg(name, top, bottom, pattern):
    r = C.rng(name)
    s, ctx = C.surface(720, 1280)
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, top), (1, bottom)]))
    ctx.paint()
    ctx.set_source(C.rad(360, 620, 50, 800, [(0, (1, 1, 1, 0.12)), (1, (0, 0, 0, 0.4))]))
    ctx.paint()
    pattern(ctx, r)
    return s, ctx


def select_card():
    d = "minigames/select_card/images/"

    def diamonds_pattern(ctx, r):
        ctx.set_source_rgba(1, 0.85, 0.4, 0.06)
        for y in range(0, 1300, 80):
            for x in range(0, 760, 80):
                ox = 40 if (y // 80) % 2 else 0
                ctx.move_to(x + ox, y - 24)
                ctx.line_to(x + ox + 16, y)
                ctx.line_to(x + ox, y + 24)
                ctx.line_to(x + ox - 16, y)
                ctx.close_path()
        ctx.fill()
    s, ctx = _felt_bg("cards-bg", "#1a0648", "#0a0220", diamonds_pattern)
    C.letter(ctx, "PICK A CARD", 360, 120, 64)
    C.letter(ctx, "Avoid the bombs!", 360, 190, 30, face="Titan One", fill="#fff2c0", outline="#2a0040",
             outline_w=4, gloss=False)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    C.rrect(ctx, 30, 520, 660, 640, 40)
    ctx.fill()
    ctx.set_source_rgba(1, 0.85, 0.4, 0.4)
    ctx.set_line_width(3)
    C.rrect(ctx, 30, 520, 660, 640, 40)
    ctx.stroke()
    ctx.set_source_rgba(0, 0, 0, 0.5)
    C.rrect(ctx, 60, 1190, 600, 60, 30)
    ctx.fill()
    C.save_jpg(s, d + "bg.jpg")

    s, ctx = C.surface(460, 200)
    C.pill(ctx, 6, 20, 448, 170, "#3a1a80", "#12053a", rim=8, r=40)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    C.rrect(ctx, 30, 48, 400, 122, 26)
    ctx.fill()
    C.pill(ctx, 150, 0, 160, 40, "#ff5ab0", "#8a0a5a", rim=4)
    C.letter(ctx, "WIN", 230, 20, 26, max_w=120)
    C.save_png(s, d + "winbg.png")

    def card_frame(ctx, light, dark):
        C.glossy_tile(ctx, 5, 5, 180, 260, light, dark, r=20, rim=7, burst=True)

    s, ctx = C.surface(190, 270)
    card_frame(ctx, "#7a3ad0", "#1a0548")
    ctx.set_source_rgba(1, 0.85, 0.4, 0.7)
    ctx.set_line_width(2)
    C.rrect(ctx, 22, 22, 146, 226, 12)
    ctx.stroke()
    for k in range(6):
        for j in range(9):
            ctx.set_source_rgba(1, 0.85, 0.4, 0.18)
            C.star_path(ctx, 36 + k * 24, 38 + j * 25, 5, 2.2)
            ctx.fill()
    C.glossy_circle(ctx, 95, 135, 44, "#ffe680", "#b07000", rim=4)
    C.sticker_emoji(ctx, "crescent-moon", 95, 135, 56, width=2, outer="#3a1500")
    C.save_png(s, d + "card.png")

    faces = {
        "credits": ("#ffe27a", "#a06000", lambda c: (S.coin(c, 70, 140, 34), S.coin(c, 120, 140, 34), S.coin(c, 95, 104, 38)), "CREDITS"),
        "2x": ("#5cff86", "#05501c", lambda c: C.letter(c, "2X", 95, 118, 96), "MULTIPLY"),
        "4x": ("#ff8ad0", "#7e0c50", lambda c: C.letter(c, "4X", 95, 118, 96), "MULTIPLY"),
        "shuffle": ("#7ad0ff", "#0a3a8a", lambda c: C.sticker_emoji(c, "shuffle-tracks-button", 95, 118, 110), "SHUFFLE"),
        "bomb": ("#ff6a4a", "#4a0505", lambda c: C.sticker_emoji(c, "bomb", 95, 118, 120), "BOMB!"),
    }
    for name, (light, dark, draw, label) in faces.items():
        s, ctx = C.surface(190, 270)
        card_frame(ctx, light, dark)
        draw(ctx)
        C.letter(ctx, label, 95, 222, 28, max_w=150)
        C.save_png(s, d + f"{name}.png")


def pharaoh():
    d = "minigames/pharaoh_chest/images/"

    def tomb(ctx, r):
        # sandstone blocks
        for row in range(0, 1280, 64):
            off = 60 if (row // 64) % 2 else 0
            for x in range(-120, 760, 120):
                shade = r.uniform(-0.05, 0.05)
                ctx.set_source_rgba(0.55 + shade, 0.38 + shade, 0.2 + shade, 0.35)
                C.rrect(ctx, x + off + 3, row + 3, 114, 58, 6)
                ctx.fill()
    s, ctx = _felt_bg("pharaoh-bg", "#6a4420", "#1e1006", tomb)
    r = C.rng("pharaoh-stars")
    C.gold_rim_rrect(ctx, 34, 24, 652, 312, 34, 8)
    ctx.save()
    C.rrect(ctx, 42, 32, 636, 296, 28)
    ctx.clip()
    ctx.set_source(C.lin(0, 32, 0, 330, [(0, "#0a0626"), (1, "#3a1a5a")]))
    ctx.paint()
    for _ in range(70):
        ctx.set_source_rgba(1, 1, 1, r.uniform(0.3, 0.9))
        ctx.arc(r.uniform(50, 670), r.uniform(40, 200), r.choice([0.8, 1.2, 1.6]), 0, 2 * math.pi)
        ctx.fill()
    ctx.set_source(C.rad(580, 90, 0, 50, [(0, "#fffbe0"), (1, "#ffe0a0")]))
    ctx.arc(580, 90, 30, 0, 2 * math.pi)
    ctx.fill()
    for px, pw, ph, col in ((170, 300, 170, "#c08a48"), (420, 220, 120, "#9a6a34"), (590, 160, 80, "#7a5028")):
        ctx.move_to(px - pw / 2, 330)
        ctx.line_to(px, 330 - ph)
        ctx.line_to(px + pw / 2, 330)
        ctx.close_path()
        ctx.set_source_rgba(*C.col(col))
        ctx.fill()
        ctx.move_to(px, 330 - ph)
        ctx.line_to(px + pw / 2, 330)
        ctx.line_to(px + pw * 0.1, 330)
        ctx.close_path()
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.fill()
    ctx.restore()
    # papyrus plate for the black running total at y 235
    ctx.set_source(C.lin(0, 190, 0, 280, [(0, "#fff4d0"), (1, "#e8cf90")]))
    C.rrect(ctx, 210, 190, 300, 90, 20)
    ctx.fill()
    ctx.set_source(C.lin(0, 190, 0, 280, C.GOLD))
    ctx.set_line_width(5)
    C.rrect(ctx, 210, 190, 300, 90, 20)
    ctx.stroke()
    C.letter(ctx, "PHARAOH'S TREASURE", 360, 380, 50, max_w=620)
    C.letter(ctx, "Open three chests", 360, 432, 28, face="Titan One", fill="#fff2c0", outline="#2a1000",
             outline_w=4, gloss=False)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    C.rrect(ctx, 40, 460, 640, 600, 40)
    ctx.fill()
    C.save_jpg(s, d + "bg.jpg")

    lapis = [(0, "#9ad0ff"), (0.5, "#1a4ab0"), (1, "#0a1a5a")]
    for stem, opened in (("chest", False), ("chest-open", True)):
        s, ctx = C.surface(120, 120)
        S.chest(ctx, 60, 70, 108, 92, open_=opened, wood=("#ffd24a", "#9a6000"), band=lapis,
                fill="gems")
        C.save_png(s, d + f"{stem}.png")


def cut_rope():
    d = "minigames/cut_rope/images/"
    r = C.rng("rope-bg")
    s, ctx = C.surface(720, 1280)
    # Inside a big top at night: deep violet, darkest under the canvas roof, so the white swipe
    # strokes (drawn in the top third, where the rope hangs) stand out.
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, "#2a0f55"), (0.3, "#4a1c86"), (0.7, "#6a2fb0"), (1, "#1e0840")]))
    ctx.paint()
    # the tent's roof: crimson and cream panels fanning out from the king pole at the top centre
    for k in range(-6, 7):
        a0 = math.pi / 2 + k * 0.16
        a1 = a0 + 0.08
        ctx.move_to(360, -40)
        ctx.line_to(360 + 1500 * math.cos(a0), -40 + 1500 * math.sin(a0))
        ctx.line_to(360 + 1500 * math.cos(a1), -40 + 1500 * math.sin(a1))
        ctx.close_path()
        ctx.set_source_rgba(*C.hexc("#c8285a", 0.34))
        ctx.fill()
    # the roof fades into the dark back wall below the bunting
    ctx.set_source(C.lin(0, 280, 0, 700, [(0, (0.2, 0.07, 0.4, 0.0)), (1, (0.2, 0.07, 0.4, 0.97))]))
    ctx.rectangle(0, 280, 720, 1000)
    ctx.fill()
    # spotlights on the three barrels
    for x in (114, 360, 606):
        ctx.move_to(x - 10, 320)
        ctx.line_to(x + 10, 320)
        ctx.line_to(x + 105, 1225)
        ctx.line_to(x - 105, 1225)
        ctx.close_path()
        ctx.set_source(C.lin(0, 320, 0, 1225, [(0, (1, 0.95, 0.75, 0.0)), (1, (1, 0.93, 0.7, 0.2))]))
        ctx.fill()
        ctx.save()
        ctx.translate(x, 1222)
        ctx.scale(130, 16)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(C.rad(x, 1222, 0, 130, [(0, (1, 0.95, 0.7, 0.35)), (1, (1, 0.95, 0.7, 0))]))
        ctx.fill()
    # bunting
    for row_y in (150, 260):
        ctx.set_source_rgba(0.95, 0.85, 0.6, 0.9)
        ctx.set_line_width(2)
        ctx.move_to(0, row_y)
        ctx.line_to(720, row_y)
        ctx.stroke()
        for k in range(12):
            x0 = k * 62
            ctx.move_to(x0, row_y)
            ctx.line_to(x0 + 62, row_y)
            ctx.line_to(x0 + 31, row_y + 40)
            ctx.close_path()
            ctx.set_source_rgba(*C.col(["#ff3a6a", "#ffd21a", "#3ac8ff", "#5cff86"][(k + row_y // 100) % 4]))
            ctx.fill()
    # velvet curtains drawn back at both sides, with their folds and gold tie-backs
    for side in (-1, 1):
        edge = 0 if side < 0 else 720
        ctx.save()
        ctx.translate(edge, 0)
        ctx.scale(-side, 1)  # draw the left curtain; mirror it for the right
        ctx.move_to(0, 0)
        ctx.line_to(120, 0)
        ctx.curve_to(96, 260, 40, 440, 34, 560)
        ctx.curve_to(44, 700, 30, 900, 40, 1225)
        ctx.line_to(0, 1225)
        ctx.close_path()
        ctx.set_source(C.lin(0, 0, 120, 0, [(0, "#5a0016"), (0.3, "#b0103a"), (0.55, "#7a0824"), (0.8, "#c81848"),
                                            (1, "#6a0a22")]))
        ctx.fill()
        for fx in (22, 48, 76):
            ctx.move_to(fx, 0)
            ctx.curve_to(fx * 0.8, 260, fx * 0.35, 440, fx * 0.3, 560)
            ctx.set_source_rgba(0.2, 0, 0.05, 0.35)
            ctx.set_line_width(3)
            ctx.stroke()
        ctx.set_source(C.lin(0, 548, 0, 572, C.GOLD))
        C.rrect(ctx, 0, 548, 46, 22, 8)
        ctx.fill()
        ctx.restore()
    # plate for the black instruction at (330, 50)
    ctx.set_source(C.lin(0, 18, 0, 82, [(0, "#fffaf0"), (1, "#f2e2c4")]))
    C.rrect(ctx, 60, 18, 540, 64, 32)
    ctx.fill()
    ctx.set_source(C.lin(0, 18, 0, 82, C.GOLD))
    ctx.set_line_width(4)
    C.rrect(ctx, 60, 18, 540, 64, 32)
    ctx.stroke()
    # the rope's anchor at the top centre
    C.glossy_circle(ctx, 350, 4, 16, "#ffe680", "#9a6000", rim=3)
    # stage floor from y 1225, in boards
    ctx.set_source(C.lin(0, 1225, 0, 1280, [(0, "#c07a3a"), (1, "#5a2a0a")]))
    ctx.rectangle(0, 1225, 720, 55)
    ctx.fill()
    ctx.set_source_rgba(0.25, 0.1, 0.02, 0.5)
    ctx.set_line_width(1.5)
    for k in range(1, 9):
        ctx.move_to(k * 80 + (20 if k % 2 else 0), 1226)
        ctx.line_to(k * 80 + (20 if k % 2 else 0), 1280)
    ctx.stroke()
    ctx.set_source(C.lin(0, 0, 720, 0, C.GOLD))
    ctx.rectangle(0, 1221, 720, 5)
    ctx.fill()
    C.save_jpg(s, d + "bg.jpg")

    s, ctx = C.surface(10, 12)
    ctx.set_source(C.lin(0, 0, 10, 0, [(0, "#5a3010"), (0.4, "#e0b070"), (1, "#5a3010")]))
    C.rrect(ctx, 1, 0, 8, 12, 3)
    ctx.fill()
    ctx.set_source_rgba(0.3, 0.15, 0.05, 0.8)
    ctx.set_line_width(1.2)
    ctx.move_to(1, 3)
    ctx.line_to(9, 8)
    ctx.stroke()
    C.save_png(s, d + "rope.png")

    s, ctx = C.surface(190, 180)
    ctx.set_source(C.lin(0, 0, 190, 0, [(0, "#5a2a0a"), (0.3, "#c07a3a"), (0.5, "#e0a060"), (0.7, "#c07a3a"), (1, "#5a2a0a")]))
    ctx.move_to(14, 6)
    ctx.curve_to(4, 60, 4, 120, 14, 174)
    ctx.line_to(176, 174)
    ctx.curve_to(186, 120, 186, 60, 176, 6)
    ctx.close_path()
    ctx.fill_preserve()
    ctx.set_source_rgba(0.2, 0.08, 0, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    for k in range(1, 8):
        ctx.move_to(14 + k * 23, 8)
        ctx.line_to(14 + k * 23, 172)
    ctx.set_source_rgba(0.3, 0.12, 0, 0.4)
    ctx.set_line_width(1.5)
    ctx.stroke()
    for y in (24, 156):
        ctx.set_source(C.lin(0, y - 7, 0, y + 7, [(0, "#e0e0f0"), (0.5, "#7a7a8a"), (1, "#3a3a4a")]))
        ctx.rectangle(8, y - 7, 174, 14)
        ctx.fill()
    ctx.set_source_rgba(0.1, 0.03, 0, 0.85)
    C.rrect(ctx, 30, 60, 130, 60, 16)
    ctx.fill()
    ctx.set_source(C.lin(0, 60, 0, 120, C.GOLD))
    ctx.set_line_width(3)
    C.rrect(ctx, 30, 60, 130, 60, 16)
    ctx.stroke()
    ctx.set_source(C.rad(95, 6, 0, 80, [(0, (0.1, 0.04, 0, 0.9)), (1, (0.1, 0.04, 0, 0.5))]))
    ctx.save()
    ctx.translate(95, 8)
    ctx.scale(82, 10)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    C.save_png(s, d + "barrel.png")

    balls = {"Soccer-Ball": 30, "Basket-Ball": 40, "Bowling-Ball": 40, "Beach-Ball": 40, "Rock": 28}
    for name, radius in balls.items():
        size = radius * 2
        s, ctx = C.surface(size, size)
        if name == "Soccer-Ball":
            C.paint_center(ctx, C.emoji("soccer-ball", size), radius, radius)
        elif name == "Basket-Ball":
            C.paint_center(ctx, C.emoji("basketball", size), radius, radius)
        elif name == "Rock":
            C.paint_center(ctx, C.emoji("rock", int(size * 1.15)), radius, radius)
        else:
            S.ball(ctx, radius, radius, radius - 1, "beach" if name == "Beach-Ball" else "bowling")
        C.save_png(s, d + f"{name}.png")

    s, ctx = C.surface(640, 480)
    _payout_panel(ctx, 640, 480, text_y=220)
    C.save_png(s, d + "payoutscreen.png", quant=True)


def build():
    wheel()
    select_card()
    pharaoh()
    cut_rope()
