"""Contact sheets of everything under resources/ and a mock of the machine screen, for review."""

import math
import os

from . import common as C
from . import machine as Mc

DOCS = os.path.join(C.ROOT, "docs")


# icon id -> the badge the game lays over it once it has landed
BADGES = {8: "wild", 9: "wild", 10: "scatter", 11: "bonus"}


def _badge(ctx, icon, x, y):
    """A landed icon's badge at the size the game gives it: 0.35 of the row height, times 0.9
    (the bonus badge 0.3 of it, and 0.8 as wide)."""
    p = C.cairo.ImageSurface.create_from_png(os.path.join(C.RES, f"images/{BADGES[icon]}.png"))
    ky = (0.3 if icon == 11 else 0.35) * Mc.ROW_H / p.get_height() * 0.9
    kx = ky * (0.8 if icon == 11 else 1.0)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(kx, ky)
    ctx.set_source_surface(p, -p.get_width() / 2, -p.get_height() / 2)
    ctx.paint()
    ctx.restore()


def mock():
    """The machine screen as the game lays it out: background, reels with the landed badges, buttons,
    top bar."""
    s, ctx = C.surface(720, 1280)
    ctx.set_source_surface(C.cairo.ImageSurface.create_from_png(os.path.join(C.RES, Mc.M + "bg.png")), 0, 0)
    ctx.paint()
    grid = [[1, 8, 6, 4, 2], [3, 7, 10, 9, 5], [11, None, 12, 13, 14]]
    for row in range(3):
        for c in range(5):
            i = grid[row][c]
            if i is None:
                continue
            p = C.cairo.ImageSurface.create_from_png(os.path.join(C.RES, Mc.M + f"reels/{i}.png"))
            ctx.set_source_surface(p, Mc.COLS[c] - 66, Mc.REEL_TOP + row * 140)
            ctx.paint()
    for row in range(3):
        for c in range(5):
            if grid[row][c] in BADGES:
                _badge(ctx, grid[row][c], Mc.COLS[c], Mc.REEL_TOP + row * 140 + Mc.ROW_H / 2)
    for bid, stem, x, y in Mc.BUTTONS:
        if bid == "soundButtonMute":
            continue
        p = C.cairo.ImageSurface.create_from_png(os.path.join(C.RES, Mc.M + f"buttons/{stem}.png"))
        ctx.set_source_surface(p, x - p.get_width() / 2, y - p.get_height() / 2)
        ctx.paint()
    top = os.path.join(C.RES, "images/top-bar.png")
    if os.path.exists(top):
        for rel, x, y, anchor in (("images/top-bar.png", 0, 0, "tl"), ("images/top-bar-diamonds-bg.png", 290, 0, "tl"),
                                  ("images/menu-button.png", 700, 10, "tr"), ("images/myprofile/avatars/0.png", 5, 42, "lc")):
            path = os.path.join(C.RES, rel)
            if not os.path.exists(path):
                continue
            p = C.cairo.ImageSurface.create_from_png(path)
            ctx.save()
            if anchor == "tl":
                ctx.translate(x, y)
            elif anchor == "tr":
                ctx.translate(x - p.get_width(), y)
            else:
                k = 69 / p.get_height()
                ctx.translate(x, y - 34.5)
                ctx.scale(k, k)
            ctx.set_source_surface(p, 0, 0)
            ctx.paint()
            ctx.restore()
        ctx.set_source(C.lin(0, 28, 0, 56, [(0, "#5cf0ff"), (1, "#0a7aff")]))
        ctx.rectangle(330, 28, 150, 28)
        ctx.fill()
        p = C.cairo.ImageSurface.create_from_png(os.path.join(C.RES, "images/top-bar-diamond.png"))
        ctx.set_source_surface(p, 350 - p.get_width(), 42 - p.get_height() / 2)
        ctx.paint()
        C.plain_text(ctx, "LEVEL 7", 465, 42, 35, "Bebas Neue", "#ffffff")
        C.plain_text(ctx, "Player1234", 79, 42, 18, "system", "#000000", anchor="left")
    for text, x, y, size in (("12,500", 145, 892, 36), ("100", 360, 892, 36), ("2,250", 575, 892, 36), ("5", 165, 1162, 36)):
        C.plain_text(ctx, text, x, y, size, "Bebas Neue", "#ffffff")
    C.plain_text(ctx, "Playing 20 Paylines, Good Luck!", 360, 798, 24, "system-bold", "#e8e8ff")
    os.makedirs(DOCS, exist_ok=True)
    s.write_to_png(os.path.join(DOCS, "contact-sheet-machine-mock.png"))


def sheets():
    """Every image of the manifest, grouped by folder, on dark tiles with its name."""
    items = [m for m in C.MANIFEST if m[0] in ("image", "sheet")]
    groups = {}
    for m in items:
        rel = m[1]
        key = "avatars" if "/avatars/" in rel else ("machine" if rel.startswith("machines/") else
              ("minigames" if rel.startswith("minigames/") else "shared"))
        groups.setdefault(key, []).append(rel)
    for key, rels in groups.items():
        cell = 150 if key != "avatars" else 100
        cols = 8 if key != "avatars" else 12
        rows = math.ceil(len(rels) / cols)
        s, ctx = C.surface(cols * cell, rows * (cell + 18) + 10)
        ctx.set_source_rgb(0.12, 0.05, 0.22)
        ctx.paint()
        for k, rel in enumerate(sorted(rels)):
            x, y = (k % cols) * cell, (k // cols) * (cell + 18)
            ctx.set_source_rgb(0.18 + 0.04 * (k % 2), 0.08, 0.3)
            ctx.rectangle(x + 2, y + 2, cell - 4, cell - 4)
            ctx.fill()
            path = os.path.join(C.RES, rel)
            p = (C.cairo.ImageSurface.create_from_png(path) if rel.endswith(".png") else
                 _jpg(path))
            k_ = min((cell - 10) / p.get_width(), (cell - 10) / p.get_height(), 1.0 if key == "avatars" else 2.0)
            ctx.save()
            ctx.translate(x + cell / 2 - p.get_width() * k_ / 2, y + cell / 2 - p.get_height() * k_ / 2)
            ctx.scale(k_, k_)
            ctx.set_source_surface(p, 0, 0)
            ctx.paint()
            ctx.restore()
            label = rel.split("/")[-1] if key == "avatars" else "/".join(rel.split("/")[-2:])
            C.plain_text(ctx, label[-24:], x + cell / 2, y + cell + 6, 10, "system", "#ffffff")
        s.write_to_png(os.path.join(DOCS, f"contact-sheet-{key}.png"))


def _jpg(path):
    pb = C.GdkPixbuf.Pixbuf.new_from_file(path)
    tmp = os.path.join(C.CACHE, "contact-tmp.png")
    pb.savev(tmp, "png", [], [])
    return C.cairo.ImageSurface.create_from_png(tmp)


def build():
    mock()
    sheets()
