#pragma once
// The outline a dragged bar shows: a frame of a given width on top of every window, that the
// pointer goes through.
#include "platform/mfc/gdi/Geometry.h"

#include <memory>

class QWidget;

class DragOutline
{
public:
    DragOutline();
    ~DragOutline();
    DragOutline(const DragOutline&) = delete;
    DragOutline& operator=(const DragOutline&) = delete;
    // Shows the outline around `screen` with lines `width` pixels wide.
    void show(const CRect& screen, int width);
    void hide();

private:
    std::unique_ptr<QWidget> widget_;
};
