#pragma once
// Drawing shared by the colour buttons and the palette: the three pens, the palette's
// custom-colour button.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/wintypes.h"

namespace palette_drawing
{

// 1-pixel solid pens, made once: the system's dark shadow colour, white, black.
HPEN DarkShadowPen();
HPEN WhitePen();
HPEN BlackPen();

// The custom-colour button: light grey, a white and black frame (sunken while pressed with
// the focus), three overlapping squares in red, green and yellow.
void DrawCustomButton(const DRAWITEMSTRUCT* dis);

} // namespace palette_drawing
