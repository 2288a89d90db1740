"""Fonts: the game's font names mapped to shipped TTF/OTF files, plus two display faces used only
to letter the artwork. @fontsource ships WOFF2; FreeType and SDL_ttf want plain sfnt, so each is
unpacked with fontTools (same glyph data, timestamps left alone so the bytes never change)."""

import os
import shutil

from fontTools.ttLib import woff2

from . import common as C

FS = os.path.join(C.NODE, "@fontsource")
BEBAS = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"

# game font name -> (shipped file name, source package, weight)
SHIPPED = {
    "ChunkFive Ex": ("AlfaSlabOne-Regular.ttf", "alfa-slab-one", 400),
    "Bebas Neue": ("BebasNeue-Regular.otf", None, None),
    "Star Jedi": ("Orbitron-Black.ttf", "orbitron", 900),
    "Unispace-Regular": ("SpaceMono-Bold.ttf", "space-mono", 700),
    "Defused Extended Bold": ("KronaOne-Regular.ttf", "krona-one", 400),
    "system": ("Nunito-SemiBold.ttf", "nunito", 600),
    "system-bold": ("Nunito-ExtraBold.ttf", "nunito", 800),
}
# lettering faces baked into pictures only
ART_ONLY = {
    "Luckiest Guy": ("LuckiestGuy-Regular.ttf", "luckiest-guy", 400),
    "Titan One": ("TitanOne-Regular.ttf", "titan-one", 400),
}


def _unpack(pkg, weight, dest):
    src = os.path.join(FS, pkg, "files", f"{pkg}-latin-{weight}-normal.woff2")
    with open(src, "rb") as fi, open(dest, "wb") as fo:
        woff2.decompress(fi, fo)


def build():
    fonts_dir = C.out("fonts/fonts.json")
    fonts_dir = os.path.dirname(fonts_dir)
    mapping = {}
    licences = {}
    for name, (fname, pkg, weight) in SHIPPED.items():
        dest = os.path.join(fonts_dir, fname)
        if pkg is None:
            shutil.copyfile(BEBAS, dest)
            licences["BebasNeue"] = "/usr/share/doc/fonts-bebas-neue/copyright"
        else:
            _unpack(pkg, weight, dest)
            licences[fname.split("-")[0]] = os.path.join(FS, pkg, "LICENSE")
        mapping[name] = fname
        C.FONT_FILES[name] = dest
    for stem, lic in sorted(set(licences.items())):
        shutil.copyfile(lic, os.path.join(fonts_dir, f"{stem}-LICENSE.txt"))
    for fname in sorted(set(mapping.values())):
        C.record("font", "fonts/" + fname)
    C.save_json(mapping, "fonts/fonts.json")

    cache = os.path.join(C.CACHE, "fonts")
    os.makedirs(cache, exist_ok=True)
    for name, (fname, pkg, weight) in ART_ONLY.items():
        dest = os.path.join(cache, fname)
        _unpack(pkg, weight, dest)
        C.FONT_FILES[name] = dest
