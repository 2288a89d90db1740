#!/usr/bin/python3
"""Checks resources/MANIFEST against the files: each exists, decodes, has its listed size; particle
descriptions name an existing texture; the wheel's wedge borders sit where the game's angles say."""

import json
import math
import os
import subprocess
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


def main():
    bad = 0
    for line in open(os.path.join(RES, "MANIFEST")):
        if not line.strip() or line.startswith("#"):
            continue
        kind, rel, *rest = line.split()
        path = os.path.join(RES, rel)
        try:
            if kind in ("image", "sheet"):
                pb = GdkPixbuf.Pixbuf.new_from_file(path)
                assert (pb.get_width(), pb.get_height()) == (int(rest[0]), int(rest[1])), "size"
                if kind == "sheet":
                    fw, fh, n = map(int, rest[3:6])
                    assert fh * n == pb.get_height() and fw == pb.get_width(), "frames"
            elif kind == "sound":
                out = subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True)
                assert float(out.stdout) > 0.05
            elif kind == "font":
                TTFont(path)
            elif kind == "particle":
                d = json.load(open(path))
                assert os.path.exists(os.path.join(os.path.dirname(path), d["textureFileName"])), "texture"
            elif kind == "json":
                json.load(open(path))
        except Exception as e:  # report every bad line, then fail
            print("BAD", line.strip(), e)
            bad += 1
    pb = GdkPixbuf.Pixbuf.new_from_file(os.path.join(RES, "minigames/wheel/images/wheel.png"))
    px, stride, nch = pb.get_pixels(), pb.get_rowstride(), pb.get_n_channels()
    c = pb.get_width() / 2
    for i in range(1, 15):
        a = math.radians(math.floor((i - 1) * 360 / 14))
        for r in range(70, 261, 10):
            x, y = int(c + r * math.cos(a)), int(c + r * math.sin(a))
            o = y * stride + x * nch
            rgb = px[o], px[o + 1], px[o + 2]
            if not (rgb[0] > 220 and 180 < rgb[1] < 240 and rgb[2] < 120):
                print("BAD wheel border", i, r, rgb)
                bad += 1
                break
    print("checked; problems:", bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
