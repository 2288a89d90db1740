"""Hand-drawn props reused across screens: treasure chests, prize wheels, coins, gems, balls."""

import math

import cairo

from . import common as C


def coin(ctx, cx, cy, r, face="$"):
    ctx.set_source(C.rad(cx - r * 0.3, cy - r * 0.3, 0, r * 1.3, [(0, "#fff7c0"), (0.5, "#ffc21a"), (1, "#a86400")]))
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source(C.lin(cx, cy - r, cx, cy + r, [(0, "#b87400"), (1, "#ffe680")]))
    ctx.arc(cx, cy, r * 0.78, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source(C.rad(cx, cy - r * 0.2, 0, r, [(0, "#ffe98a"), (1, "#e09a10")]))
    ctx.arc(cx, cy, r * 0.7, 0, 2 * math.pi)
    ctx.fill()
    if face:
        C.letter(ctx, face, cx, cy + r * 0.02, r * 1.0, face="Titan One",
                 fill=[(0, "#fff2a0"), (1, "#c07000")], outline="#8a4a00", outline_w=r * 0.06,
                 shadow=False, gloss=False)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.arc(cx - r * 0.35, cy - r * 0.35, r * 0.18, 0, 2 * math.pi)
    ctx.fill()


def gem(ctx, cx, cy, r, top="#bff8ff", mid="#33c8ff", low="#0a4fb0"):
    """A faceted brilliant seen from the front."""
    w, h = r * 2, r * 1.7
    x0, y0 = cx - r, cy - h * 0.45
    crown_y = y0 + h * 0.32
    pts_crown = [(x0 + w * 0.22, y0), (x0 + w * 0.78, y0), (x0 + w, crown_y), (x0, crown_y)]
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    # pavilion
    ctx.move_to(x0, crown_y)
    ctx.line_to(x0 + w, crown_y)
    ctx.line_to(cx, y0 + h)
    ctx.close_path()
    ctx.set_source(C.lin(x0, crown_y, x0 + w, y0 + h, [(0, mid), (1, low)]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.02, 0.1, 0.3, 0.9)
    ctx.set_line_width(max(1.5, r * 0.08))
    ctx.stroke()
    # crown
    ctx.move_to(*pts_crown[0])
    for p in pts_crown[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source(C.lin(0, y0, 0, crown_y, [(0, top), (1, mid)]))
    ctx.fill_preserve()
    ctx.stroke()
    # facets
    ctx.set_line_width(max(1, r * 0.04))
    ctx.set_source_rgba(1, 1, 1, 0.6)
    for fx in (0.22, 0.5, 0.78):
        ctx.move_to(x0 + w * fx, crown_y)
        ctx.line_to(cx, y0 + h)
    ctx.move_to(x0 + w * 0.22, y0)
    ctx.line_to(x0 + w * 0.36, crown_y)
    ctx.line_to(x0 + w * 0.5, y0)
    ctx.line_to(x0 + w * 0.64, crown_y)
    ctx.line_to(x0 + w * 0.78, y0)
    ctx.stroke()
    ctx.move_to(x0 + w * 0.3, y0 + h * 0.42)
    ctx.line_to(x0 + w * 0.42, y0 + h * 0.72)
    ctx.line_to(x0 + w * 0.36, y0 + h * 0.42)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    C.sparkle(ctx, x0 + w * 0.3, y0 + h * 0.08, r * 0.35, 0.95)


def chest(ctx, cx, cy, w, h, open_=False, wood=("#b0652a", "#5a2a0a"), band=None, fill="gems"):
    """Treasure chest centred on (cx, cy); open shows a glowing hoard under a raised lid."""
    band = band or [(0, "#fff3a0"), (0.5, "#e0a020"), (1, "#8a5400")]
    x0, y0 = cx - w / 2, cy - h / 2
    body_top = y0 + h * 0.42
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(max(2, w * 0.025))
    if open_:
        # raised lid, seen from inside
        ctx.move_to(x0 + w * 0.04, body_top)
        ctx.line_to(x0 + w * 0.1, y0 - h * 0.05)
        ctx.curve_to(x0 + w * 0.3, y0 - h * 0.2, x0 + w * 0.7, y0 - h * 0.2, x0 + w * 0.9, y0 - h * 0.05)
        ctx.line_to(x0 + w * 0.96, body_top)
        ctx.close_path()
        ctx.set_source(C.lin(0, y0 - h * 0.2, 0, body_top, [(0, wood[1]), (1, "#2a1005")]))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.15, 0.06, 0, 1)
        ctx.stroke()
        # glow and hoard
        ctx.set_source(C.rad(cx, body_top, 0, w * 0.7, [(0, (1, 0.95, 0.6, 0.95)), (1, (1, 0.8, 0.2, 0))]))
        ctx.arc(cx, body_top, w * 0.7, 0, 2 * math.pi)
        ctx.fill()
        for i in range(7):
            coin(ctx, x0 + w * (0.16 + i * 0.115), body_top - h * (0.02 + 0.06 * (i % 2)), w * 0.085, face=None)
        if fill == "gems":
            gem(ctx, cx - w * 0.16, body_top - h * 0.12, w * 0.1, "#ffd0f0", "#ff3aa0", "#8a0050")
            gem(ctx, cx + w * 0.18, body_top - h * 0.1, w * 0.09, "#d0ffd8", "#20d060", "#06602a")
            gem(ctx, cx, body_top - h * 0.18, w * 0.12)
    else:
        ctx.move_to(x0, body_top)
        ctx.line_to(x0, y0 + h * 0.18)
        ctx.curve_to(x0 + w * 0.1, y0 - h * 0.04, x0 + w * 0.9, y0 - h * 0.04, x0 + w, y0 + h * 0.18)
        ctx.line_to(x0 + w, body_top)
        ctx.close_path()
        ctx.set_source(C.lin(0, y0, 0, body_top, [(0, wood[0]), (1, wood[1])]))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.15, 0.06, 0, 1)
        ctx.stroke()
        for fx in (0.2, 0.8):
            ctx.rectangle(x0 + w * fx - w * 0.05, y0 + h * 0.02, w * 0.1, body_top - y0 - h * 0.02)
            ctx.set_source(C.lin(0, y0, 0, body_top, band))
            ctx.fill_preserve()
            ctx.set_source_rgba(0.3, 0.15, 0, 1)
            ctx.stroke()
        C.gloss(ctx, x0 + 4, y0 + 2, w - 8, body_top - y0, 20, 0.3)
    # body
    C.rrect(ctx, x0, body_top, w, y0 + h - body_top, w * 0.04)
    ctx.set_source(C.lin(0, body_top, 0, y0 + h, [(0, wood[0]), (1, wood[1])]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.06, 0, 1)
    ctx.stroke()
    for k in range(1, 3):
        ctx.move_to(x0 + 4, body_top + (y0 + h - body_top) * k / 3)
        ctx.line_to(x0 + w - 4, body_top + (y0 + h - body_top) * k / 3)
    ctx.set_source_rgba(0.2, 0.08, 0, 0.5)
    ctx.set_line_width(max(1, w * 0.012))
    ctx.stroke()
    ctx.set_line_width(max(2, w * 0.025))
    for fx in (0.2, 0.8):
        ctx.rectangle(x0 + w * fx - w * 0.05, body_top, w * 0.1, y0 + h - body_top)
        ctx.set_source(C.lin(0, body_top, 0, y0 + h, band))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.15, 0, 1)
        ctx.stroke()
    ctx.rectangle(x0, body_top - h * 0.03, w, h * 0.07)
    ctx.set_source(C.lin(0, body_top - h * 0.03, 0, body_top + h * 0.04, band))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.15, 0, 1)
    ctx.stroke()
    if not open_:
        C.rrect(ctx, cx - w * 0.09, body_top - h * 0.04, w * 0.18, h * 0.22, w * 0.03)
        ctx.set_source(C.lin(0, body_top, 0, body_top + h * 0.2, band))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.15, 0, 1)
        ctx.stroke()
        ctx.set_source_rgba(0.15, 0.05, 0, 1)
        ctx.arc(cx, body_top + h * 0.05, w * 0.025, 0, 2 * math.pi)
        ctx.fill()
        ctx.move_to(cx, body_top + h * 0.05)
        ctx.line_to(cx, body_top + h * 0.13)
        ctx.set_line_width(max(2, w * 0.02))
        ctx.stroke()


WHEEL_COLOURS = ["#ff2d87", "#7b2cff", "#ff7a1a", "#1ec8ff", "#ffd21a", "#22d46b", "#ff2d87", "#a040ff"]


def mini_wheel(ctx, cx, cy, r, n=8):
    """Small prize wheel (the reel icon for minigames): gold rim with bulbs, coloured wedges, star hub."""
    C.glossy_circle(ctx, cx, cy, r, "#ffffff", "#ffffff", rim=max(5, r * 0.12), sheen=0)
    ri = r * 0.86
    for i in range(n):
        a0 = -math.pi / 2 + i * 2 * math.pi / n - math.pi / n
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, ri, a0, a0 + 2 * math.pi / n)
        ctx.close_path()
        c = C.col(WHEEL_COLOURS[i % len(WHEEL_COLOURS)])
        ctx.set_source(C.rad(cx, cy, ri * 0.2, ri, [(0, C.mix(c, "#ffffff", 0.35)), (1, c)]))
        ctx.fill()
    ctx.set_line_width(max(1.5, r * 0.03))
    ctx.set_source_rgba(1, 0.9, 0.5, 1)
    for i in range(n):
        a = -math.pi / 2 + i * 2 * math.pi / n - math.pi / n
        ctx.move_to(cx, cy)
        ctx.line_to(cx + ri * math.cos(a), cy + ri * math.sin(a))
    ctx.stroke()
    for i in range(n):
        a = -math.pi / 2 + i * 2 * math.pi / n
        C.star_path(ctx, cx + ri * 0.62 * math.cos(a), cy + ri * 0.62 * math.sin(a), r * 0.1, r * 0.045)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.fill()
    for i in range(n):
        a = -math.pi / 2 + i * 2 * math.pi / n - math.pi / n
        px, py = cx + r * 0.93 * math.cos(a), cy + r * 0.93 * math.sin(a)
        ctx.set_source(C.rad(px, py, 0, r * 0.05, [(0, "#ffffff"), (1, "#ffcc33")]))
        ctx.arc(px, py, r * 0.05, 0, 2 * math.pi)
        ctx.fill()
    C.glossy_circle(ctx, cx, cy, r * 0.22, "#ff7ac0", "#a0005a", rim=max(3, r * 0.05))
    C.star_path(ctx, cx, cy, r * 0.12, r * 0.05)
    ctx.set_source(C.lin(0, cy - r * 0.12, 0, cy + r * 0.12, C.GOLD_TEXT))
    ctx.fill()
    C.gloss(ctx, cx - ri, cy - ri, ri * 2, ri * 2, ri, 0.25)


def ball(ctx, cx, cy, r, kind):
    """Beach and bowling balls, which no emoji set draws."""
    ctx.save()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.clip()
    if kind == "beach":
        cols = ["#ff3040", "#ffffff", "#ffd21a", "#ffffff", "#1e90ff", "#ffffff"]
        for i, c in enumerate(cols):
            a0 = i * math.pi / 3 - math.pi / 2
            ctx.move_to(cx, cy - r * 0.1)
            ctx.arc(cx, cy - r * 0.1, r * 1.6, a0, a0 + math.pi / 3)
            ctx.close_path()
            ctx.set_source_rgba(*C.col(c))
            ctx.fill()
        ctx.set_source(C.rad(cx, cy - r * 0.1, 0, r * 0.2, [(0, "#ffffff"), (1, "#dddddd")]))
        ctx.arc(cx, cy - r * 0.1, r * 0.16, 0, 2 * math.pi)
        ctx.fill()
    else:
        ctx.set_source(C.rad(cx - r * 0.3, cy - r * 0.3, 0, r * 1.3, [(0, "#6a8cff"), (0.5, "#2a2a9a"), (1, "#0a0a3a")]))
        ctx.paint()
        ctx.set_source_rgba(0.02, 0.02, 0.08, 1)
        for dx, dy, rr in ((-0.18, -0.42, 0.11), (0.12, -0.45, 0.11), (-0.02, -0.18, 0.13)):
            ctx.arc(cx + dx * r, cy + dy * r, rr * r, 0, 2 * math.pi)
            ctx.fill()
    ctx.set_source(C.rad(cx, cy, r * 0.5, r, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.35))]))
    ctx.paint()
    ctx.set_source(C.rad(cx - r * 0.35, cy - r * 0.4, 0, r * 0.5, [(0, (1, 1, 1, 0.7)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    ctx.restore()
    ctx.arc(cx, cy, r - 1, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.set_line_width(2)
    ctx.stroke()
