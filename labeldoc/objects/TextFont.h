#pragma once
// The texts' font: the default LOGFONT and the font made for one drawing.
#include "platform/mfc/gdi/AfxGdi.h"

// Arial, normal weight, 24 pixels of the reference context (g_pRefDC) in its logical units.
LOGFONT DefaultTextFont();
// The font at the given height; the stored LOGFONT is never changed here. A font the layer
// cannot make is made from the default face at that height for this drawing only.
void CreateTextFont(CFont& font, const LOGFONT& stored, LONG height, LONG escapement = 0);
