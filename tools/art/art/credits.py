"""resources/CREDITS.txt and the licence texts that travel with the artwork."""

import os
import shutil
from collections import Counter

from . import common as C

L = "images/licenses/"


def build():
    shutil.copyfile("/usr/share/common-licenses/Apache-2.0", C.out(L + "Apache-2.0.txt"))
    shutil.copyfile("/usr/share/common-licenses/CC0-1.0", C.out(L + "CC0-1.0.txt"))
    with open(C.out(L + "CC-BY-4.0.txt"), "w") as f:
        f.write("Creative Commons Attribution 4.0 International (CC BY 4.0)\n"
                "Full legal code: https://creativecommons.org/licenses/by/4.0/legalcode\n\n"
                "The avatar pictures credited in resources/CREDITS.txt under this licence were changed:\n"
                "rendered from vector form, cropped to a circle and set on a coloured medallion.\n")
    index = getattr(C, "AVATAR_INDEX", [])
    styles = {}
    for e in index:
        styles.setdefault(e["style"], e)
    count = Counter(e["style"] for e in index)
    lines = [
        "CREDITS",
        "=======",
        "",
        "Artwork, lettering, sounds and music were made for this game by its own art pipeline",
        "(tools/art), except the third-party material below.",
        "",
        "Symbol artwork",
        "--------------",
        "Noto Emoji by Google Inc. (https://github.com/googlefonts/noto-emoji), Apache License 2.0",
        "(images/licenses/Apache-2.0.txt). Used, recoloured, outlined and composed into reel icons,",
        "buttons, popups and minigame pictures.",
        "",
        "Player avatars (images/myprofile/avatars/1.png .. 106.png)",
        "----------------------------------------------------------",
        "Rendered with DiceBear (https://www.dicebear.com), from these avatar styles:",
    ]
    for name in sorted(styles):
        e = styles[name]
        lines.append(f"- \"{name}\" by {e['creator']}, {e['licence']} ({e['source']}); {count[name]} avatars")
    lines += [
        "Avatars from CC BY 4.0 styles were changed (cropped, set on a medallion); see",
        "images/licenses/CC-BY-4.0.txt. CC0 styles: images/licenses/CC0-1.0.txt.",
        "Avatar 0 (the default) uses the Noto Emoji \"bust in silhouette\".",
        "",
        "Fonts (resources/fonts, each with its licence beside it)",
        "-------------------------------------------------------",
        "- Alfa Slab One, (c) The Alfa Slab One Project Authors, SIL Open Font License 1.1 (\"ChunkFive Ex\")",
        "- Bebas Neue, (c) Dharma Type, SIL Open Font License 1.1 (\"Bebas Neue\")",
        "- Orbitron, (c) The Orbitron Project Authors, SIL Open Font License 1.1 (\"Star Jedi\")",
        "- Space Mono, (c) The Space Mono Project Authors, SIL Open Font License 1.1 (\"Unispace-Regular\")",
        "- Krona One, (c) Sorkin Type Co, SIL Open Font License 1.1 (\"Defused Extended Bold\")",
        "- Nunito, (c) The Nunito Project Authors, SIL Open Font License 1.1 (\"system\", \"system-bold\")",
        "Fonts were unpacked from WOFF2 (via @fontsource) to TrueType without other change.",
        "",
        "Lettering baked into pictures uses Luckiest Guy (Astigmatic, Apache License 2.0) and",
        "Titan One (Rodrigo Fuenzalida, SIL Open Font License 1.1); these fonts are not shipped.",
        "",
    ]
    with open(C.out("CREDITS.txt"), "w") as f:
        f.write("\n".join(lines))
