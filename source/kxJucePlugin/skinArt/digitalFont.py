#!/usr/bin/env python3
"""Makes the skins' display font "Digital.ttf" from Debian's DSEG14 Classic (fonts-dseg, OFL-1.1).

The display shows 20 characters per line between two 0x01 bytes, so every character position must
have the same width: the blank and the 0x01 padding get the font's all-segments-off glyph (the
width of every other character), and the few printable characters the font lacks get it too
instead of a box. As the font's license asks of a modified version, it no longer carries the
reserved font name; its copyright and license entries stay.

    digitalFont.py <DSEG14Classic-Regular.ttf> <Digital.ttf>
"""
import sys

from fontTools.ttLib import TTFont


def main(source, target):
    font = TTFont(source)
    blank = font.getBestCmap()[ord('!')]
    for table in font['cmap'].tables:
        if not table.isUnicode():
            continue
        for code in [0x01, ord(' ')] + [c for c in range(0x21, 0x80) if c not in table.cmap]:
            table.cmap[code] = blank
    names = font['name']
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17):
            names.setName({1: 'Digital', 3: 'Digital-Regular', 4: 'Digital Regular', 6: 'Digital-Regular',
                           16: 'Digital', 17: 'Regular'}[record.nameID], record.nameID, record.platformID,
                          record.platEncID, record.langID)
    font.save(target)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
