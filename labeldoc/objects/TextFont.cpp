/*
 * Makes the GDI fonts for texts: a stored LOGFONT at a given size and turn, or the default face
 * when that fails.
 */
#include "labeldoc/objects/TextFont.h"

#include "labeldoc/buffers/BackBufferDC.h"

#include <cstring>

LOGFONT DefaultTextFont()
{
    LOGFONT lf;
    memset(&lf, 0, sizeof lf);
    strcpy(lf.lfFaceName, "Arial");
    SIZE size { 24, 24 };
    if (g_pRefDC)
        g_pRefDC->DPtoLP(&size);
    else
        size.cx = 635;
    // A positive lfHeight makes GDI match the cell height, not the character height.
    lf.lfHeight = size.cx;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfWeight = FW_NORMAL;
    return lf;
}

void CreateTextFont(CFont& font, const LOGFONT& stored, LONG height, LONG escapement)
{
    LOGFONT lf = stored;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    // Kept equal to the escapement so characters turn with their baseline; both are in tenths of a
    // degree, 900 for 90 degrees.
    lf.lfOrientation = escapement;
    if (font.CreateFontIndirect(&lf))
        return;
    LOGFONT fallback = DefaultTextFont();
    fallback.lfHeight = height;
    fallback.lfEscapement = escapement;
    fallback.lfOrientation = escapement;
    font.CreateFontIndirect(&fallback);
}
