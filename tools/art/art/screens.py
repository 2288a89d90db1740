"""The screens around the machine (images/screens/): the title plaque, the list row frame, the video
badge, the page-count pill, the menu's panel and item plate, and the leaderboard's panel. They carry
no words: the game letters titles, labels and counts on them, so they stay translatable."""

import math

from . import common as C
from . import shapes as S

D = "images/screens/"

# The machine's popup panel colours (level-up, watch-a-video), so the screens read as one family.
PANEL_TOP, PANEL_BOTTOM = "#5a1aa0", "#1c0640"


def _ribbon_tail(ctx, x0, x1, y0, y1, notch, light, dark):
    """A ribbon end from x0 (under the plate) to x1 (the swallowtail), y0..y1."""
    ctx.new_path()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y0)
    ctx.line_to(x1 + notch, (y0 + y1) / 2)
    ctx.line_to(x1, y1)
    ctx.line_to(x0, y1)
    ctx.close_path()
    ctx.set_source(C.lin(0, y0, 0, y1, [(0, light), (1, dark)]))
    ctx.fill_preserve()
    ctx.set_source(C.lin(0, y0, 0, y1, C.GOLD))
    ctx.set_line_width(3)
    ctx.stroke()


def plaque():
    """380 x 88: a gold-rimmed magenta plate on a ribbon with swallowtails; the title goes on the
    plate's middle (about 270 wide, capitals up to about 34 tall)."""
    s, ctx = C.surface(380, 88)
    ctx.set_line_join(C.cairo.LINE_JOIN_ROUND)
    for x0, x1, notch in ((70, 6, 16), (310, 374, -16)):
        _ribbon_tail(ctx, x0, x1, 26, 80, notch, "#b0107a", "#4a0236")
    # the fold where each tail goes under the plate
    for x in (52, 328):
        ctx.set_source_rgba(0.1, 0, 0.1, 0.55)
        ctx.rectangle(x - 8, 26, 16, 54)
        ctx.fill()
    C.pill(ctx, 40, 4, 300, 72, "#ff5ab0", "#6a0a58", rim=6, r=22, sheen=0.5)
    # a darker well in the middle so gold letters read on it
    ctx.set_source(C.lin(0, 14, 0, 66, [(0, (0.25, 0, 0.3, 0.0)), (0.5, (0.25, 0, 0.3, 0.28)),
                                        (1, (0.25, 0, 0.3, 0.0))]))
    C.rrect(ctx, 56, 14, 268, 52, 16)
    ctx.fill()
    C.sparkle(ctx, 318, 16, 9)
    C.sparkle(ctx, 62, 64, 6, 0.8)
    C.save_png(s, D + "plaque.png")


def _glass(ctx, x, y, w, h, r, body, inset, gloss, fade, alpha):
    """A glass plate's body inside its rounded box: the `body` gradient from top to bottom and a
    gloss `gloss` tall along its top edge, `inset` in from each side, fading out `fade` below the top."""
    ctx.save()
    C.rrect(ctx, x, y, w, h, r)
    ctx.clip()
    ctx.set_source(C.lin(0, y, 0, y + h, body))
    ctx.paint()
    ctx.set_source(C.lin(0, y, 0, y + fade, [(0, (1, 1, 1, alpha)), (1, (1, 1, 1, 0))]))
    C.rrect(ctx, x + inset, y + 2, w - 2 * inset, gloss, gloss / 2)
    ctx.fill()
    ctx.restore()


def row():
    """604 x 150: the frame laid over a list row's band: a gold hairline, a glassy top edge and a
    shade along the bottom; see-through in the middle, so the band's colour shows."""
    w, h, m, r = 604, 150, 5, 20
    s, ctx = C.surface(w, h)
    x, y, iw, ih = m, m, w - 2 * m, h - 2 * m
    _glass(ctx, x, y, iw, ih, r,
           [(0, (0.75, 0.5, 1, 0.22)), (0.5, (0.4, 0.2, 0.7, 0.06)), (1, (0.05, 0, 0.12, 0.35))],
           inset=12, gloss=24, fade=26, alpha=0.22)
    ctx.set_source_rgba(0.05, 0, 0.1, 0.55)
    ctx.set_line_width(4)
    C.rrect(ctx, x, y, iw, ih, r)
    ctx.stroke()
    ctx.set_source(C.lin(0, y, 0, y + ih, [(0, (1, 0.92, 0.55, 0.95)), (0.5, (0.85, 0.58, 0.12, 0.8)),
                                           (1, (1, 0.85, 0.4, 0.9))]))
    ctx.set_line_width(2)
    C.rrect(ctx, x, y, iw, ih, r)
    ctx.stroke()
    C.sparkle(ctx, x + iw - 22, y + 12, 7, 0.7)
    C.save_png(s, D + "row.png")


def video_badge():
    """44 x 44: a clapper board on an orange disc in a gold rim, as on the level-up popup's
    watch-to-unlock button: this one costs a video."""
    s, ctx = C.surface(44, 44)
    C.glossy_circle(ctx, 22, 21, 19, "#ffa04a", "#b01800", rim=3, sheen=0.45)
    C.sticker_emoji(ctx, "clapper-board", 22, 21, 19, width=2, outer="#3a0800")
    C.save_png(s, D + "video-badge.png")


def page_pill():
    """140 x 50: a deep violet pill in a gold rim for the page count."""
    s, ctx = C.surface(140, 50)
    C.pill(ctx, 4, 4, 132, 40, "#7a3ad0", "#220650", rim=4, sheen=0.35)
    C.save_png(s, D + "page-pill.png")


def menu():
    """The menu's panel, 432 x 1280 (its header the top 130, a gold line under it, a gold edge on the
    left where it meets the machine, faint stars), and an item's plate, 432 x 98 (its plate x 12..418,
y 6..92, so it stays within the part of the panel on screen)."""
    r = C.rng("menu-panel")
    s, ctx = C.surface(432, 1280)
    ctx.set_source(C.lin(0, 0, 0, 1280, [(0, "#3a1270"), (0.45, "#26094f"), (1, "#12032c")]))
    ctx.paint()
    ctx.set_source(C.rad(240, 420, 10, 700, [(0, (0.7, 0.45, 1, 0.22)), (1, (0.7, 0.45, 1, 0))]))
    ctx.paint()
    for _ in range(90):
        ctx.set_source_rgba(1, 0.95, 0.85, r.uniform(0.08, 0.35))
        ctx.arc(r.uniform(14, 430), r.uniform(140, 1275), r.choice([0.7, 1.0, 1.4]), 0, 2 * math.pi)
        ctx.fill()
    for _ in range(6):
        C.sparkle(ctx, r.uniform(40, 410), r.uniform(800, 1240), r.uniform(4, 8), 0.5)
    # header: a richer gradient with a sheen, a gold line at its foot
    ctx.set_source(C.lin(0, 0, 0, 130, [(0, "#6a24b8"), (0.55, "#3a0c78"), (1, "#1e0548")]))
    ctx.rectangle(0, 0, 432, 130)
    ctx.fill()
    ctx.set_source(C.lin(0, 0, 0, 60, [(0, (1, 1, 1, 0.18)), (1, (1, 1, 1, 0))]))
    ctx.rectangle(0, 0, 432, 60)
    ctx.fill()
    ctx.set_source(C.lin(0, 128, 0, 136, C.GOLD))
    ctx.rectangle(0, 130, 432, 5)
    ctx.fill()
    # the gold edge down the left side
    ctx.set_source(C.lin(0, 0, 10, 0, [(0, "#7a4a06"), (0.35, "#ffe37a"), (0.7, "#c98a12"), (1, "#5a3004")]))
    ctx.rectangle(0, 0, 9, 1280)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.rectangle(9, 0, 3, 1280)
    ctx.fill()
    C.save_png(s, D + "menu-panel.png", quant=True)

    s, ctx = C.surface(432, 98)
    x, y, w, h = 12, 6, 406, 86
    _glass(ctx, x, y, w, h, 18,
           [(0, (0.62, 0.36, 1, 0.30)), (0.55, (0.35, 0.12, 0.7, 0.22)), (1, (0.1, 0.02, 0.25, 0.35))],
           inset=10, gloss=20, fade=20, alpha=0.20)
    ctx.set_source(C.lin(0, y, 0, y + h, [(0, (1, 0.9, 0.5, 0.75)), (1, (0.8, 0.5, 0.1, 0.55))]))
    ctx.set_line_width(1.5)
    C.rrect(ctx, x, y, w, h, 18)
    ctx.stroke()
    C.sparkle(ctx, x + w - 18, y + 12, 6, 0.6)
    C.save_png(s, D + "menu-item.png")


def leaderboard():
    """612 x 1088 (85 % of the canvas each way): the board's panel in a gold rim, its header band the
    top 77 (a magenta plate the board's title and the close button sit on) and a gold strip of 5
    under it."""
    w, h = 612, 1088
    s, ctx = C.surface(w, h)
    C.gold_rim_rrect(ctx, 0, 0, w, h, 14, rim=6)
    ctx.save()
    C.rrect(ctx, 6, 6, w - 12, h - 12, 9)
    ctx.clip()
    ctx.set_source(C.lin(0, 0, 0, h, [(0, "#4a1690"), (0.5, "#2a0a5c"), (1, "#16042e")]))
    ctx.paint()
    ctx.set_source(C.rad(w / 2, 360, 10, 760, [(0, (0.7, 0.45, 1, 0.25)), (1, (0.7, 0.45, 1, 0))]))
    ctx.paint()
    ctx.set_source(C.lin(0, 0, 0, 77, [(0, "#ff5ab0"), (0.5, "#a0187e"), (1, "#5a0648")]))
    ctx.rectangle(0, 0, w, 77)
    ctx.fill()
    ctx.set_source(C.lin(0, 0, 0, 34, [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0))]))
    ctx.rectangle(0, 0, w, 34)
    ctx.fill()
    ctx.restore()
    ctx.set_source(C.lin(0, 77, 0, 82, C.GOLD))
    ctx.rectangle(6, 77, w - 12, 5)
    ctx.fill()
    C.sparkle(ctx, w - 100, 18, 8, 0.8)
    C.save_png(s, D + "leaderboard-panel.png", quant=True)


def emblem():
    """320 x 300: the kingdom's crest for a list's empty lower part: a crescent moon behind a crown
    over three gems, in a soft glow."""
    s, ctx = C.surface(320, 300)
    ctx.set_source(C.rad(160, 150, 0, 150, [(0, (1, 0.85, 0.5, 0.35)), (1, (1, 0.85, 0.5, 0))]))
    ctx.paint()
    C.sticker_emoji(ctx, "crescent-moon", 196, 118, 150, width=5, outer="#2a0040", rot=-0.25)
    C.sticker_emoji(ctx, "crown", 146, 138, 150, width=6, outer="#2a0040")
    S.gem(ctx, 96, 232, 30, "#ffd0f0", "#ff3aa0", "#8a0050")
    S.gem(ctx, 160, 244, 38)
    S.gem(ctx, 224, 232, 30, "#c8ffd0", "#2ad060", "#056a20")
    for x, y, r in ((52, 70, 12), (270, 54, 10), (282, 190, 8), (40, 190, 7)):
        C.sparkle(ctx, x, y, r, 0.9)
    C.save_png(s, D + "emblem.png")


def build():
    emblem()
    plaque()
    row()
    video_badge()
    page_pill()
    menu()
    leaderboard()
