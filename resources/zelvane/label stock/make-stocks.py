#!/usr/bin/env python3
"""Writes the shipped label-stock INI files from the sheets' published sizes.

Sizes are hundredths of a millimetre from the sheet's top-left corner, y downward.
A4 is 210 x 297 mm, US Letter 215.9 x 279.4 mm. Disc labels are 117 mm across (a
standard label with the 41 mm hole of the label's centre ring, or a full-face label
with an 18 mm hole); plain paper prints a whole 120 mm disc with its 15 mm hole.
Jewel-case booklets are 120 x 120 mm; back inserts 151 x 118 mm, of which 6.5 mm on
each side are the spines; slim-case inserts are one 120 x 120 mm card.
Run: python3 make-stocks.py  (writes beside itself)
"""
import os

A4 = (21000, 29700)
LETTER = (21590, 27940)
HERE = os.path.dirname(os.path.abspath(__file__))


def disc_place(left, top, size, hole):
    off = (size - hole) // 2
    return {"shape": "ellipse", "source.1": "cd disc", "left offset": left, "top offset": top,
            "width": size, "height": size, "hole.1.shape": "ellipse", "hole.1.left": off,
            "hole.1.top": off, "hole.1.width": hole, "hole.1.height": hole}


def front_place(left, top):
    return {"shape": "rectangle", "source.1": "cd jewel front", "left offset": left,
            "top offset": top, "width": 12000, "height": 12000}


def back_place(left, top):
    return {"shape": "rectangle", "source.1": "cd jewel back", "left offset": left,
            "top offset": top, "width": 15100, "height": 11800,
            "guideline.1.shape": "line", "guideline.1.left": 650, "guideline.1.top": 0,
            "guideline.1.width": 0, "guideline.1.height": 11800,
            "guideline.2.shape": "line", "guideline.2.left": 14450, "guideline.2.top": 0,
            "guideline.2.width": 0, "guideline.2.height": 11800}


def write(folder, name, title, paper, places):
    lines = ["; Written by make-stocks.py.", "[general]", "name=" + title,
             "paper width=%d" % paper[0], "paper height=%d" % paper[1],
             "label number=%d" % len(places)]
    for n, place in enumerate(places, 1):
        lines.append("")
        lines.append("[label.%d]" % n)
        lines += ["%s=%s" % (k, v) for k, v in place.items()]
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def centred(paper, width):
    return (paper[0] - width) // 2


def two_discs(paper, hole, first_top, second_top):
    left = centred(paper, 11700)
    return [disc_place(left, first_top, 11700, hole), disc_place(left, second_top, 11700, hole)]


write("disc", "plain paper(A4).ini", "Plain paper A4, one disc", A4,
      [disc_place(centred(A4, 12000), 3000, 12000, 1500)])
write("disc", "plain paper(Letter).ini", "Plain paper US Letter, one disc", LETTER,
      [disc_place(centred(LETTER, 12000), 3000, 12000, 1500)])
write("disc", "two labels, standard hole (A4).ini", "A4 sheet, two disc labels, 41 mm hole", A4,
      two_discs(A4, 4100, 2150, 15850))
write("disc", "two labels, full face (A4).ini", "A4 sheet, two full-face disc labels, 18 mm hole", A4,
      two_discs(A4, 1800, 2150, 15850))
write("disc", "two labels, standard hole (Letter).ini", "US Letter sheet, two disc labels, 41 mm hole",
      LETTER, two_discs(LETTER, 4100, 1700, 15900))
write("disc", "two labels, full face (Letter).ini",
      "US Letter sheet, two full-face disc labels, 18 mm hole", LETTER, two_discs(LETTER, 1800, 1700, 15900))

write("front inside", "Plain Paper (A4).ini", "Plain paper A4, booklet front and inside", A4,
      [front_place(centred(A4, 12000), 2000), front_place(centred(A4, 12000), 15500)])
write("front inside", "Plain Paper (Letter).ini", "Plain paper US Letter, booklet front and inside",
      LETTER, [front_place(centred(LETTER, 12000), 1500), front_place(centred(LETTER, 12000), 14500)])
write("front inside", "slim case insert (A4).ini", "A4 sheet, two slim-case inserts", A4,
      [front_place(centred(A4, 12000), 2000), front_place(centred(A4, 12000), 15500)])

write("back", "Plain Paper(A4).ini", "Plain paper A4, jewel-case back insert with spines", A4,
      [back_place(centred(A4, 15100), 3000)])
write("back", "Plain Paper(Letter).ini", "Plain paper US Letter, jewel-case back insert with spines",
      LETTER, [back_place(centred(LETTER, 15100), 3000)])
write("back", "two back inserts (A4).ini", "A4 sheet, two jewel-case back inserts with spines", A4,
      [back_place(centred(A4, 15100), 2000), back_place(centred(A4, 15100), 15900)])
