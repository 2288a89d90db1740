"""Player avatars 0..106 (150 x 150): DiceBear artwork (rendered by gen-avatars.mjs) on a glossy
gem-coloured medallion with a gold rim. Avatar 0, the default, is a guest silhouette of its own."""

import json
import math
import os

from . import common as C

SRC = os.path.join(C.CACHE, "avatars")
BACKS = [("#ffb3d9", "#c0307a"), ("#b3e5ff", "#2a7ac0"), ("#c8ffb3", "#3a9a30"), ("#ffe9a3", "#c08a10"),
         ("#e0c8ff", "#6a30c0"), ("#ffc8b3", "#c05030"), ("#b3fff0", "#20a090")]
D = "images/myprofile/avatars/"


def _medallion(ctx, light, dark):
    C.glossy_circle(ctx, 75, 74, 71, light, dark, rim=6, sheen=0.0)


def _finish(ctx):
    ctx.save()
    ctx.arc(75, 74, 65, 0, 2 * math.pi)
    ctx.clip()
    ctx.set_source(C.lin(0, 9, 0, 74, [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0))]))
    ctx.save()
    ctx.translate(75, 30)
    ctx.scale(52, 26)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    ctx.restore()


def build():
    with open(os.path.join(SRC, "index.json")) as f:
        index = json.load(f)
    for entry in index:
        n = entry["n"]
        s, ctx = C.surface(150, 150)
        light, dark = BACKS[(n * 3) % len(BACKS)]
        _medallion(ctx, light, dark)
        with open(os.path.join(SRC, f"{n}.svg")) as f:
            art = C.svg_surface(f.read(), 124, 124)
        ctx.save()
        ctx.arc(75, 74, 65, 0, 2 * math.pi)
        ctx.clip()
        ctx.set_source_surface(art, 13, 14)
        ctx.paint()
        ctx.restore()
        _finish(ctx)
        C.save_png(s, D + f"{n}.png")
    s, ctx = C.surface(150, 150)
    _medallion(ctx, "#d8c8f0", "#5a3a90")
    ctx.save()
    ctx.arc(75, 74, 65, 0, 2 * math.pi)
    ctx.clip()
    C.paint_center(ctx, C.emoji("bust-in-silhouette", 118), 75, 84)
    ctx.restore()
    _finish(ctx)
    C.save_png(s, D + "0.png")
    C.AVATAR_INDEX = index
