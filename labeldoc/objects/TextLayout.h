#pragma once
// Word-wrapped text laid out once in page units (hundredths of a millimetre), whatever the
// surface: the screen at any zoom and the printer break the same lines and place every
// character at the same fraction of the box.
#include "platform/mfc/gdi/AfxGdi.h"

#include <string>
#include <vector>

struct TextLine {
    std::string text; // UTF-8, tabs kept
    std::vector<double> advances; // one per character, tabs expanded, page units
    double width = 0; // without trailing blanks
};

struct TextLayout {
    std::vector<TextLine> lines;
    double lineHeight = 0;
};

// Lines of text in the font lf (its height in page units) within a box `width` wide: breaks
// at line ends, between words, and inside a word wider than the box, tabs every eight
// average characters, as DrawText's word breaks give them. Measured from the font's outlines
// at a size no device rounds, so the result depends on nothing but the text, the font and
// the width. Text that is not UTF-8 has each stray byte shown as U+FFFD.
TextLayout LayOutText(const std::string& text, const LOGFONT& lf, int width);

// The line's advances in logical units `scale` times the page units, rounded so that every
// character starts where its page position scaled falls (the rounding does not add up).
std::vector<int> LogicalAdvances(const TextLine& line, double scale);

// Draws the laid-out lines in the font selected into dc, the first line's top-left corner at
// the logical point (x, y), `down` logical units a page unit below it (negative on y-up
// surfaces), `scale` logical units a page unit across, each line offset for the alignment
// (DT_LEFT, DT_CENTER, DT_RIGHT) within boxWidth page units. Lines that would end below
// boxDepth page units are left out, all but the first; clip (logical) limits the glyphs, or
// nothing when null.
void DrawTextLayout(CDC* dc, const TextLayout& layout, int x, int y, double scale, double down, UINT align,
    double boxWidth, double boxDepth, const RECT* clip);
