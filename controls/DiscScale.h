#pragma once
// The drawing shared by the disc-time ruler and the disc capacity bar: the colour ramp of
// the used part, and the tick width and label placement of their scales.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

namespace controls
{

// Pixels per tick for a client width: 1 + trunc(width x 0.02f), i.e. ceil(width / 50).
int ScaleTickWidth(int clientWidth);

// One colour ramp from `start` to `end` laid over [1, bar.right] and painted left of
// `filledWidth`, with a shadow along the bottom and the right end (moved `shadowDx`
// pixels right and one down) and a light line along the top.
void DrawRampFill(CDC* dc, const CRect& bar, COLORREF start, COLORREF end, int filledWidth, int shadowDx);

// A scale label in "Times New Roman" of `height`, centred on x, kept inside [1, width - 1],
// its baseline area ending 15 pixels above `bottom`. Returns the text's left edge.
void DrawScaleLabel(CDC* dc, const char* text, int x, int width, int bottom, int height = 12);

// A dotted line across a scale at one tick, `halfTickBack` moving it half a tick left.
struct ScaleMark {
    int tick;
    COLORREF colour;
    bool halfTickBack = false;
};

// How a scale looks: its pen, the label of each tenth tick ("%d" of the tick's number times
// `unitsPerTick`), the two dotted marks, and the labels left of `lightLabelsBefore` in white.
struct ScaleLook {
    COLORREF rulerColour;
    int penWidth;
    const char* labelFormat;
    int unitsPerTick;
    ScaleMark marks[2];
    int lightLabelsBefore = 0;
};

// The ruler along the bottom of `area`: a tick every ScaleTickWidth pixels, 8 high, every
// tenth one 15 high with its label, the marks from `area.top` down, and the base line.
void DrawScale(CDC* dc, const CRect& area, const ScaleLook& look);

// A font of the scales: "Times New Roman", roman family, variable pitch, proof quality.
void CreateScaleFont(CFont& font, int height);

} // namespace controls
