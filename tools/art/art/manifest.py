"""resources/MANIFEST: one asset a line, `<kind> <path> [<w> <h>]`, sheets with their frames."""

import os

from . import common as C

HEADER = """# Every asset the game ships, written by tools/art/build.sh (do not edit by hand).
# kind path-relative-to-resources [width height] ; sheet: width height frames fw fh n
# kinds: image sheet sound font particle json
"""


def write():
    seen = set()
    lines = []
    for entry in C.MANIFEST:
        if entry[1] in seen:
            continue
        seen.add(entry[1])
        lines.append(" ".join(entry))
    order = {"font": 0, "json": 1, "image": 2, "sheet": 3, "particle": 4, "sound": 5}
    lines.sort(key=lambda l: (order[l.split()[0]], l.split()[1]))
    with open(os.path.join(C.RES, "MANIFEST"), "w") as f:
        f.write(HEADER)
        f.write("\n".join(lines) + "\n")
