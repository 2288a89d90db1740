"""Drawing kit shared by every generator: surfaces, glossy shapes, lettering from font files,
emoji artwork, sticker outlines, blur, saving and the asset manifest.

Everything is deterministic: no clock, no unseeded randomness, fonts read from pinned files."""

import json
import math
import os
import random
import subprocess

import cairo
import gi
import numpy as np

gi.require_version("Rsvg", "2.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Rsvg  # noqa: E402
from fontTools.pens.basePen import BasePen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(ART))
RES = os.path.join(ROOT, "resources")
NODE = os.path.join(ART, "node_modules")
CACHE = os.path.join(ART, ".cache")

# kind, path relative to resources/, extra fields (w h or sheet frames)
MANIFEST = []


def rng(name):
    """A random source seeded by the asset's name, so each asset is reproducible on its own."""
    seed = 0
    for ch in name:
        seed = (seed * 131 + ord(ch)) % 2147483647
    return random.Random(seed)


def out(rel):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def record(kind, rel, *extra):
    MANIFEST.append((kind, rel) + tuple(str(e) for e in extra))


# ---------------------------------------------------------------- surfaces and colour


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    return s, cairo.Context(s)


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(c1, c2, t):
    c1 = hexc(c1) if isinstance(c1, str) else c1
    c2 = hexc(c2) if isinstance(c2, str) else c2
    return tuple(c1[i] * (1 - t) + c2[i] * t for i in range(4))


def col(c):
    return hexc(c) if isinstance(c, str) else (c if len(c) == 4 else tuple(c) + (1.0,))


def lin(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *col(c))
    return g


def rad(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *col(c))
    return g


GOLD = [(0, "#fff6c2"), (0.25, "#ffd24a"), (0.5, "#c98a12"), (0.75, "#ffe37a"), (1, "#9a6206")]
GOLD_TEXT = [(0, "#fffbe0"), (0.35, "#ffe066"), (0.55, "#ffb319"), (1, "#d66d00")]
DARK_OUTLINE = "#3a1500"


def rrect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def sparkle(ctx, cx, cy, r, alpha=1.0, color=(1, 1, 1)):
    """Four-pointed glint with a soft halo."""
    ctx.save()
    ctx.set_source(rad(cx, cy, 0, r * 1.1, [(0, color + (0.55 * alpha,)), (1, color + (0,))]))
    ctx.arc(cx, cy, r * 1.1, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(cx, cy - r)
    for a, b in ((cx + r * 0.16, cy - r * 0.16), (cx + r, cy), (cx + r * 0.16, cy + r * 0.16),
                 (cx, cy + r), (cx - r * 0.16, cy + r * 0.16), (cx - r, cy), (cx - r * 0.16, cy - r * 0.16)):
        ctx.line_to(a, b)
    ctx.close_path()
    ctx.set_source_rgba(*color, alpha)
    ctx.fill()
    ctx.restore()


def rays(ctx, cx, cy, r, n, c1, c2, rot=0.0):
    """Alternating sunburst wedges (drawn inside whatever clip is set)."""
    ctx.save()
    ctx.set_source_rgba(*col(c1))
    ctx.paint()
    ctx.set_source_rgba(*col(c2))
    for i in range(n):
        a0 = rot + i * 2 * math.pi / n
        a1 = a0 + math.pi / n
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, a0, a1)
        ctx.close_path()
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- pixel operations


def to_np(s):
    s.flush()
    a = np.ndarray((s.get_height(), s.get_stride() // 4, 4), np.uint8, s.get_data())
    return a[:, : s.get_width(), :]


def from_np(arr):
    h, w = arr.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    to_np(s)[:] = np.clip(arr, 0, 255).astype(np.uint8)
    s.mark_dirty()
    return s


def blur_np(a, r):
    """Three box blurs, close to a gaussian of radius r, on a float array (h, w[, c])."""
    r = max(1, int(r))
    out_ = a.astype(np.float32)
    for _ in range(3):
        for axis in (0, 1):
            pad = [(0, 0)] * out_.ndim
            pad[axis] = (r + 1, r)
            p = np.pad(out_, pad, mode="constant")
            c = np.cumsum(p, axis=axis)
            n = out_.shape[axis]
            hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
            lo = np.take(c, np.arange(0, n), axis=axis)
            out_ = (hi - lo) / (2 * r + 1)
    return out_


def blurred(s, r):
    return from_np(blur_np(to_np(s), r))


def alpha_of(s):
    return to_np(s)[:, :, 3].astype(np.float32)


def dilate(alpha, r):
    """Round dilation of an alpha mask (max over a disc of shifts)."""
    h, w = alpha.shape
    pad = np.pad(alpha, r)
    res = np.zeros_like(alpha)
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy <= r * r + r:
                np.maximum(res, pad[r + dy : r + dy + h, r + dx : r + dx + w], out=res)
    return res


def mask_surface(alpha, color):
    """A surface of one colour whose coverage is the given alpha (0..255)."""
    c = col(color)
    a = np.clip(alpha, 0, 255) * c[3]
    arr = np.zeros(alpha.shape + (4,), np.float32)
    arr[:, :, 0] = a * c[2]
    arr[:, :, 1] = a * c[1]
    arr[:, :, 2] = a * c[0]
    arr[:, :, 3] = a
    return from_np(arr)


def shadow_of(s, r, color=(0, 0, 0, 0.6)):
    return mask_surface(blur_np(alpha_of(s), r), color)


def stickered(s, width=4, color="#ffffff", outer=None, outer_width=2, shadow=True):
    """Sticker look: a solid outline round the artwork (optionally a second, dark one) and a soft
    drop shadow under it."""
    w, h = s.get_width(), s.get_height()
    pad = width + outer_width + 8
    big, ctx = surface(w + 2 * pad, h + 2 * pad)
    ctx.set_source_surface(s, pad, pad)
    ctx.paint()
    a = alpha_of(big)
    a = np.where(a > 40, 255.0, a * 255 / 40)
    d1 = dilate(a, width)
    res, rc = surface(big.get_width(), big.get_height())
    if outer:
        d2 = dilate(d1, outer_width)
        if shadow:
            rc.set_source_surface(mask_surface(blur_np(d2, 3), (0, 0, 0, 0.55)), 0, 3)
            rc.paint()
        rc.set_source_surface(mask_surface(d2, outer), 0, 0)
        rc.paint()
    elif shadow:
        rc.set_source_surface(mask_surface(blur_np(d1, 3), (0, 0, 0, 0.5)), 0, 3)
        rc.paint()
    rc.set_source_surface(mask_surface(d1, color), 0, 0)
    rc.paint()
    rc.set_source_surface(big, 0, 0)
    rc.paint()
    return res, pad


# ---------------------------------------------------------------- emoji artwork


_ICON_SETS = {}


def _icon_set(name):
    if name not in _ICON_SETS:
        with open(os.path.join(NODE, "@iconify-json", name, "icons.json")) as f:
            _ICON_SETS[name] = json.load(f)
    return _ICON_SETS[name]


def emoji_svg(name, iconset="noto"):
    data = _icon_set(iconset)
    icon = data["icons"].get(name)
    if icon is None:
        alias = data.get("aliases", {})[name]
        icon = data["icons"][alias["parent"]]
    w = icon.get("width", data.get("width", 16))
    h = icon.get("height", data.get("height", 16))
    left = icon.get("left", 0)
    top = icon.get("top", 0)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'viewBox="{left} {top} {w} {h}" width="{w}" height="{h}">{icon["body"]}</svg>'
    )


def svg_surface(svg_text, w, h):
    s, ctx = surface(w, h)
    handle = Rsvg.Handle.new_from_data(svg_text.encode("utf-8"))
    vp = Rsvg.Rectangle()
    vp.x, vp.y, vp.width, vp.height = 0, 0, w, h
    handle.render_document(ctx, vp)
    return s


def emoji(name, size, iconset="noto"):
    return svg_surface(emoji_svg(name, iconset), size, size)


def paint_center(ctx, s, cx, cy, scale=1.0, alpha=1.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    ctx.set_source_surface(s, -s.get_width() / 2, -s.get_height() / 2)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def sticker_emoji(ctx, name, cx, cy, size, width=4, color="#ffffff", outer="#2a0b3d", rot=0.0, iconset="noto"):
    s, _ = stickered(emoji(name, size, iconset), width=width, color=color, outer=outer)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    ctx.set_source_surface(s, -s.get_width() / 2, -s.get_height() / 2)
    ctx.paint()
    ctx.restore()


# ---------------------------------------------------------------- lettering


class _CairoPen(BasePen):
    def __init__(self, glyphset, ctx, x, y, scale):
        super().__init__(glyphset)
        self.ctx, self.x, self.y, self.k = ctx, x, y, scale

    def _p(self, p):
        return self.x + p[0] * self.k, self.y - p[1] * self.k

    def _moveTo(self, p):
        self.ctx.move_to(*self._p(p))

    def _lineTo(self, p):
        self.ctx.line_to(*self._p(p))

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*self._p(p1), *self._p(p2), *self._p(p3))

    def _closePath(self):
        self.ctx.close_path()


class Font:
    def __init__(self, path):
        self.tt = TTFont(path, recalcTimestamp=False)
        self.glyphs = self.tt.getGlyphSet()
        self.cmap = self.tt.getBestCmap()
        self.upm = self.tt["head"].unitsPerEm
        os2 = self.tt["OS/2"]
        self.cap = getattr(os2, "sCapHeight", 0) or int(self.upm * 0.7)
        self.hmtx = self.tt["hmtx"]

    def _glyph(self, ch):
        return self.cmap.get(ord(ch)) or self.cmap.get(ord("?"))

    def width(self, text, size, tracking=0.0):
        k = size / self.upm
        w = sum(self.hmtx[self._glyph(c)][0] for c in text) * k
        return w + tracking * size * max(0, len(text) - 1)

    def path(self, ctx, text, size, x, y, tracking=0.0):
        """Adds the text's outline to the path, baseline at y, starting at x."""
        k = size / self.upm
        for c in text:
            g = self._glyph(c)
            self.glyphs[g].draw(_CairoPen(self.glyphs, ctx, x, y, k))
            x += self.hmtx[g][0] * k + tracking * size
        return x


_FONTS = {}
FONT_FILES = {}  # name -> path, filled by fonts.py before drawing


def font(name):
    if name not in _FONTS:
        _FONTS[name] = Font(FONT_FILES[name])
    return _FONTS[name]


def letter(ctx, text, cx, cy, size, face="Luckiest Guy", fill=GOLD_TEXT, outline=DARK_OUTLINE,
           outline_w=None, inner=None, inner_w=None, shadow=True, tracking=0.02, gloss=True,
           max_w=None, rot=0.0, anchor="center"):
    """Casino lettering: shadow, dark outline, light inner rim, gradient fill, glossy top.
    (cx, cy) is the centre of the capitals."""
    f = font(face)
    w = f.width(text, size, tracking)
    if max_w and w > max_w:
        size *= max_w / w
        w = max_w
    cap = f.cap * size / f.upm
    ow = size * 0.16 if outline_w is None else outline_w
    iw = size * 0.07 if inner_w is None else inner_w
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    x0 = -w / 2 if anchor == "center" else (0 if anchor == "left" else -w)
    y0 = cap / 2

    def path():
        ctx.new_path()
        f.path(ctx, text, size, x0, y0, tracking)

    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if shadow:
        ctx.save()
        ctx.translate(0, size * 0.07)
        path()
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.set_line_width(ow * 2 + 2)
        ctx.stroke_preserve()
        ctx.fill()
        ctx.restore()
    if outline:
        path()
        ctx.set_source_rgba(*col(outline))
        ctx.set_line_width(ow * 2)
        ctx.stroke()
    if inner:
        path()
        ctx.set_source_rgba(*col(inner)) if isinstance(inner, str) else ctx.set_source(
            lin(0, -cap / 2, 0, cap / 2, inner))
        ctx.set_line_width(iw * 2)
        ctx.stroke()
    path()
    if isinstance(fill, str) or (isinstance(fill, tuple) and len(fill) in (3, 4) and not isinstance(fill[0], tuple)):
        ctx.set_source_rgba(*col(fill))
    else:
        ctx.set_source(lin(0, -cap / 2 - size * 0.05, 0, cap / 2 + size * 0.05, fill))
    ctx.fill_preserve()
    if gloss:
        ctx.save()
        ctx.clip()
        ctx.set_source(lin(0, -cap / 2, 0, 0, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.05))]))
        ctx.rectangle(x0 - 10, -cap / 2 - size, w + 20, size * 0.5 + cap / 2 - cap * 0.0)
        ctx.fill()
        ctx.restore()
    ctx.new_path()
    ctx.restore()
    return w


def plain_text(ctx, text, x, y, size, face, color, anchor="center", tracking=0.0):
    f = font(face)
    w = f.width(text, size, tracking)
    cap = f.cap * size / f.upm
    x0 = x - w / 2 if anchor == "center" else (x if anchor == "left" else x - w)
    ctx.new_path()
    f.path(ctx, text, size, x0, y + cap / 2, tracking)
    ctx.set_source_rgba(*col(color))
    ctx.fill()
    return w


# ---------------------------------------------------------------- glossy shapes


def gold_rim_rrect(ctx, x, y, w, h, r, rim=6):
    ctx.set_source(lin(x, y, x + w * 0.3, y + h, GOLD))
    rrect(ctx, x, y, w, h, r)
    ctx.fill()
    # a thin dark line inside the rim reads as a bevel
    ctx.set_source_rgba(0.35, 0.18, 0, 0.8)
    rrect(ctx, x + rim - 1, y + rim - 1, w - 2 * rim + 2, h - 2 * rim + 2, max(2, r - rim + 1))
    ctx.fill()


def gloss(ctx, x, y, w, h, r, strength=0.45):
    """White sheen over the upper part of a rounded shape."""
    ctx.save()
    rrect(ctx, x, y, w, h, r)
    ctx.clip()
    ctx.set_source(lin(0, y, 0, y + h * 0.5, [(0, (1, 1, 1, strength)), (1, (1, 1, 1, 0))]))
    ctx.new_path()
    ctx.save()
    ctx.translate(x + w / 2, y)
    ctx.scale(w * 0.62, h * 0.42)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    ctx.restore()


def glossy_tile(ctx, x, y, w, h, light, dark, r=18, rim=6, burst=True, seed="tile"):
    """The reel-icon tile: gold rim, radial colour body with faint rays, top sheen, corner glint."""
    # drop shadow
    sh, sc = surface(ctx.get_target().get_width(), ctx.get_target().get_height())
    sc.set_source_rgba(0, 0, 0, 0.7)
    rrect(sc, x, y + 3, w, h, r)
    sc.fill()
    ctx.set_source_surface(blurred(sh, 3), 0, 0)
    ctx.paint()
    gold_rim_rrect(ctx, x, y, w, h, r, rim)
    ix, iy, iw, ih, ir = x + rim, y + rim, w - 2 * rim, h - 2 * rim, max(4, r - rim)
    ctx.save()
    rrect(ctx, ix, iy, iw, ih, ir)
    ctx.clip()
    ctx.set_source(rad(ix + iw / 2, iy + ih * 0.42, 4, max(iw, ih) * 0.75, [(0, light), (1, dark)]))
    ctx.paint()
    if burst:
        ctx.save()
        ctx.set_operator(cairo.OPERATOR_OVER)
        rs, rc = surface(ctx.get_target().get_width(), ctx.get_target().get_height())
        rays(rc, ix + iw / 2, iy + ih * 0.45, max(iw, ih), 16, (0, 0, 0, 0), (1, 1, 1, 1), rot=0.1)
        ctx.set_source_surface(rs, 0, 0)
        ctx.paint_with_alpha(0.10)
        ctx.restore()
    # inner shade at the bottom edge
    ctx.set_source(lin(0, iy + ih * 0.6, 0, iy + ih, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.35))]))
    ctx.paint()
    ctx.restore()
    gloss(ctx, ix, iy, iw, ih, ir, 0.38)
    sparkle(ctx, x + w - rim - 16, y + rim + 15, 10, 0.9)


def glossy_circle(ctx, cx, cy, r, light, dark, rim=7, sheen=0.5):
    sh, sc = surface(ctx.get_target().get_width(), ctx.get_target().get_height())
    sc.set_source_rgba(0, 0, 0, 0.65)
    sc.arc(cx, cy + 4, r, 0, 2 * math.pi)
    sc.fill()
    ctx.set_source_surface(blurred(sh, 4), 0, 0)
    ctx.paint()
    ctx.set_source(lin(cx - r, cy - r, cx + r * 0.4, cy + r, GOLD))
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(0.35, 0.18, 0, 0.8)
    ctx.arc(cx, cy, r - rim + 1, 0, 2 * math.pi)
    ctx.fill()
    ri = r - rim
    ctx.set_source(rad(cx, cy - ri * 0.25, 2, ri * 1.1, [(0, light), (1, dark)]))
    ctx.arc(cx, cy, ri, 0, 2 * math.pi)
    ctx.fill()
    ctx.save()
    ctx.arc(cx, cy, ri, 0, 2 * math.pi)
    ctx.clip()
    ctx.set_source(lin(0, cy - ri, 0, cy, [(0, (1, 1, 1, sheen)), (1, (1, 1, 1, 0))]))
    ctx.save()
    ctx.translate(cx, cy - ri * 0.45)
    ctx.scale(ri * 0.8, ri * 0.55)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    ctx.set_source(lin(0, cy + ri * 0.3, 0, cy + ri, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.3))]))
    ctx.paint()
    ctx.restore()


def pill(ctx, x, y, w, h, light, dark, rim=5, r=None, sheen=0.45):
    r = h / 2 if r is None else r
    sh, sc = surface(ctx.get_target().get_width(), ctx.get_target().get_height())
    sc.set_source_rgba(0, 0, 0, 0.6)
    rrect(sc, x, y + 3, w, h, r)
    sc.fill()
    ctx.set_source_surface(blurred(sh, 3), 0, 0)
    ctx.paint()
    gold_rim_rrect(ctx, x, y, w, h, r, rim)
    ctx.set_source(lin(0, y + rim, 0, y + h - rim, [(0, light), (1, dark)]))
    rrect(ctx, x + rim, y + rim, w - 2 * rim, h - 2 * rim, max(2, r - rim))
    ctx.fill()
    gloss(ctx, x + rim, y + rim, w - 2 * rim, h - 2 * rim, max(2, r - rim), sheen)


def panel(ctx, x, y, w, h, r=36, top="#5b2a9e", bottom="#250b4f", rim=9, inner_glow="#b07cff"):
    """Large popup panel: gold frame, deep violet body, soft inner glow and stitched inner line."""
    sh, sc = surface(ctx.get_target().get_width(), ctx.get_target().get_height())
    sc.set_source_rgba(0, 0, 0, 0.75)
    rrect(sc, x, y + 8, w, h, r)
    sc.fill()
    ctx.set_source_surface(blurred(sh, 8), 0, 0)
    ctx.paint()
    gold_rim_rrect(ctx, x, y, w, h, r, rim)
    ix, iy, iw, ih, ir = x + rim, y + rim, w - 2 * rim, h - 2 * rim, r - rim
    ctx.save()
    rrect(ctx, ix, iy, iw, ih, ir)
    ctx.clip()
    ctx.set_source(lin(0, iy, 0, iy + ih, [(0, top), (1, bottom)]))
    ctx.paint()
    ctx.set_source(rad(ix + iw / 2, iy + ih * 0.3, 10, max(iw, ih) * 0.7,
                       [(0, col(inner_glow)[:3] + (0.35,)), (1, col(inner_glow)[:3] + (0,))]))
    ctx.paint()
    ctx.restore()
    ctx.set_source_rgba(1, 0.85, 0.4, 0.35)
    ctx.set_line_width(2)
    ctx.set_dash([8, 6])
    rrect(ctx, ix + 10, iy + 10, iw - 20, ih - 20, max(4, ir - 8))
    ctx.stroke()
    ctx.set_dash([])
    gloss(ctx, ix, iy, iw, ih, ir, 0.12)


def bulbs(ctx, x, y, w, h, r, n_w, n_h, phase=0):
    """Marquee light bulbs around a rectangle."""
    pts = []
    for i in range(n_w):
        t = (i + 0.5) / n_w
        pts += [(x + t * w, y), (x + t * w, y + h)]
    for i in range(n_h):
        t = (i + 0.5) / n_h
        pts += [(x, y + t * h), (x + w, y + t * h)]
    for k, (px, py) in enumerate(pts):
        ctx.set_source(rad(px, py, 0, r * 2.6, [(0, (1, 0.9, 0.5, 0.55)), (1, (1, 0.8, 0.3, 0))]))
        ctx.arc(px, py, r * 2.6, 0, 2 * math.pi)
        ctx.fill()
        ctx.set_source(rad(px - r * 0.3, py - r * 0.3, 0, r, [(0, "#ffffff"), (0.5, "#fff1a8"), (1, "#e0a020")]))
        ctx.arc(px, py, r, 0, 2 * math.pi)
        ctx.fill()


# ---------------------------------------------------------------- saving


def save_png(s, rel, quant=False):
    path = out(rel)
    s.write_to_png(path)
    if quant:
        subprocess.run(["pngquant", "--speed", "3", "--quality", "75-98", "--strip", "--force",
                        "--output", path, path], check=False)
    record("image", rel, s.get_width(), s.get_height())


def save_sheet(s, rel, fw, fh, n):
    s.write_to_png(out(rel))
    record("sheet", rel, s.get_width(), s.get_height(), "frames", fw, fh, n)


def save_jpg(s, rel, quality=88):
    """JPEG through GdkPixbuf (cairo writes only PNG); the surface must be opaque."""
    tmp = os.path.join(CACHE, "tmp-jpg.png")
    os.makedirs(CACHE, exist_ok=True)
    s.write_to_png(tmp)
    pb = GdkPixbuf.Pixbuf.new_from_file(tmp)
    pb.savev(out(rel), "jpeg", ["quality"], [str(quality)])
    record("image", rel, s.get_width(), s.get_height())


def save_json(obj, rel, kind="json"):
    with open(out(rel), "w") as f:
        json.dump(obj, f, indent=2, sort_keys=False)
        f.write("\n")
    record(kind, rel)
