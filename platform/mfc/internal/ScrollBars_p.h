#pragma once
// Inside the window layer: a window's own scroll bars, which take room from its client area.
#include <QSize>

namespace mfc_internal
{

struct Window;

// The client area's size: the widget less the visible scroll bars.
QSize clientSize(const Window* w);
// Places the visible bars along the widget's right and bottom edges.
void layoutScrollBars(Window* w);

} // namespace mfc_internal
