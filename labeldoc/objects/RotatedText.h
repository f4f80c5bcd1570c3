#pragma once
// A text box turned by 90, 180 or 270 degrees about its centre: the lines, laid out for the
// turned box (its height for 90 and 270), are each written with a turned font.
#include "labeldoc/objects/TextLayout.h"

// box: logical rectangle (y up) as the upright text would get it; turn: degrees
// counter-clockwise; scale: logical units a page unit; depth: the turned box's depth in page
// units (lines that do not fit in it whole are left out).
void DrawTurnedText(CDC* dc, const TextLayout& layout, const RECT& box, const LOGFONT& lf, LONG height,
    int turn, UINT align, double scale, double depth);
