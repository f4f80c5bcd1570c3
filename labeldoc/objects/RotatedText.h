#pragma once
// A text box turned by 90, 180 or 270 degrees about its centre: the lines wrap to the turned
// box (its height for 90 and 270) and each is written with a turned font.
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <string>
#include <vector>

// box: logical rectangle (y up) as DrawText would get it; turn: degrees counter-clockwise.
void DrawTurnedText(
    CDC* dc, const CString& text, const RECT& box, const LOGFONT& lf, LONG height, int turn, UINT flags);

// Lines of the text within maxWidth, as DrawText's word breaks give them: at line breaks,
// between words, and inside a word longer than the line.
std::vector<std::string> WrapLines(CDC* dc, const std::string& text, int maxWidth);
