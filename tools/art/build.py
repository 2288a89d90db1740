#!/usr/bin/python3
"""Builds every picture, sound, font and particle description of the game into resources/,
then writes resources/MANIFEST and the contact sheets. Run through build.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import common as C  # noqa: E402
from art import fonts  # noqa: E402

STEPS = ["machine", "shared", "screens", "minigames", "avatars", "particles", "sounds"]


def main(argv):
    only = argv[1:] or STEPS
    fonts.build()
    for step in STEPS:
        if step in only:
            print("building", step, flush=True)
            __import__("art." + step, fromlist=["build"]).build()
    if only == STEPS:
        from art import credits, manifest, contact
        credits.build()
        manifest.write()
        contact.build()


if __name__ == "__main__":
    main(sys.argv)
