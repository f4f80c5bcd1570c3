/*
 * Writes laid-out lines about the centre of a box with a turned font. Each line is placed in an
 * upright frame centred on the box, then its top-left corner is rotated into logical units; layout
 * sizes stay in page units until multiplied by scale.
 */
#include "labeldoc/objects/RotatedText.h"

#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/TextFont.h"

#include <cmath>
#include <cstdlib>

void DrawTurnedText(CDC* dc, const TextLayout& layout, const RECT& box, const LOGFONT& lf, LONG height,
    int turn, UINT align, double scale, double depth)
{
    const bool sideways = turn == 90 || turn == 270;
    const int boxWidth = std::abs(box.right - box.left), boxHeight = std::abs(box.top - box.bottom);
    const int width = sideways ? boxHeight : boxWidth, across = sideways ? boxWidth : boxHeight;
    if (width < 1 || across < 1)
        return;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double a = turn * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);

    CFont turned;
    // Escapement runs with the logical y axis: under y-up units a negative value turns
    // the glyphs counter-clockwise on the page.
    CreateTextFont(turned, lf, height, -LONG(turn) * 10);
    CFont* oldFont = dc->SelectObject(&turned);
    const UINT oldAlign = dc->SetTextAlign(TA_TOP | TA_LEFT | TA_NOUPDATECP);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // Depth is compared before scaling: with a line height of 400 and a depth of 1000, two
        // lines are written and the third, needing 1200, is not.
        if (layout.lineHeight <= 0 || double(i + 1) * layout.lineHeight > depth)
            break;
        const TextLine& line = layout.lines[i];
        const double lineWidth = line.width * scale;
        const double left = align == DT_CENTER ? (width - lineWidth) / 2
            : align == DT_RIGHT                ? width - lineWidth
                                               : 0;
        // The line's top-left in the text's own frame (y down), relative to the box centre.
        const double u = left - width / 2.0, v = double(i) * layout.lineHeight * scale - across / 2.0;
        // For a box from (0, 0) to (300, -200) turned by 90, the first left-aligned line has u =
        // -100 and v = -150, so it starts at (0, -200), the lower left corner, and runs upward.
        const int x = TruncToInt(cx + u * c + v * s), y = TruncToInt(cy + u * s - v * c);
        std::vector<int> dx = LogicalAdvances(line, scale);
        dc->ExtTextOut(x, y, 0, nullptr, line.text.c_str(), UINT(line.text.size()), dx.data());
    }
    dc->SetTextAlign(oldAlign);
    // The font must leave the DC before turned is destroyed.
    dc->SelectObject(oldFont);
}
