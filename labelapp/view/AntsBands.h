#pragma once
// The window's rectangles that one step of the marching ants changes: the outlines' edges
// gathered into few rectangles, so the screen takes a handful of copies however many outlines
// there are.
#include "platform/mfc/afxwin.h"

#include <vector>

// Rectangles that together cover every given one: the client area is cut into bands of
// `bandHeight` rows; in each band the parts of the rectangles are joined along the band where
// less than `gap` pixels lie between them, and a band's rectangle joins the one above when
// they have the same columns and touch (an outline's side edge is one rectangle again). The
// gap grows until at most `limit` rectangles remain. Empty rectangles are left out.
std::vector<CRect> CoverInBands(
    const std::vector<CRect>& rects, int bandHeight = 32, int gap = 48, size_t limit = 96);
