#pragma once
// The pictures of the fixture files (fixtures/make_fixtures.py), drawn straight through the
// drawing calls, so that playing a fixture can be compared with drawing what it holds.
#include "platform/mfc/gdi/metafile/Metafile.h"

#include <QPoint>
#include <QRgb>

namespace metafile_test
{

// Pictures are 200 x 150 units.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct Shape {
    const char* fixture;
    void (*draw)(HDC dc);
    // A point inside the drawing and its colour there; ink only when the colour is 0.
    QPoint probe;
    QRgb color;
    bool text;
};

extern const Shape kShapes[5];

// The records of fixtures/shapes.emf, an enhanced metafile written by the fixture script.
void drawEmfShapes(HDC dc);

} // namespace metafile_test
