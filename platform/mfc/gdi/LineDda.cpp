// LineDDA: the points of a line as the one-pixel line stepper visits them, so a caller that
// marks each point draws what LineTo draws with a one-pixel pen.
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/gdi/internal/LineSteps.h"

BOOL LineDDA(int xStart, int yStart, int xEnd, int yEnd, LINEDDAPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    gdi::stepLine(xStart, yStart, xEnd, yEnd, false, [&](int x, int y) { proc(x, y, data); });
    return TRUE;
}
