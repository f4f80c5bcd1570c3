#pragma once
// Pages exported as pictures: the page drawn at the current zoom with a 5-pixel margin (grey
// around the disc, a black frame around the others, spine lines on the back), then scaled
// into a white picture of the page's zoom-1 size and saved as JPEG at quality 100.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/image/RasterImage.h"

// "__DISK", "__FRONT", "__INSIDE", "__BACK".
const char* PageImageSuffix(int page);

// The order both exports go through the pages: back, disc, front, inside.
extern const int kExportOrder[4];

// The page drawn at the current zoom into a picture of (w + 10) x (h + 10) pixels, w x h
// being the zoomed page; `w` and `h` are set. Pages are drawn on a buffer of their own (the
// view's is left as it is); the background picture only when bBackground.
bool RenderPageForExport(CLabelDocument& doc, int page, BOOL bBackground, CRasterImage& out, SIZE* zoomed);

// Writes "<path>.jpg" whole or not at all; FALSE when it cannot.
BOOL ExportPageImage(CLabelDocument& doc, int page, const CString& pathWithoutExtension);

// Export Cover As Images: the checked pages (indexed disc, front, inside, back) as
// "<folder>/<name><suffix>.jpg", in the export order. A page that cannot be written is
// reported ("Export image file error!") and the others go on; FALSE when any failed.
BOOL ExportPageImages(CLabelDocument& doc, const BOOL checked[4], const CString& folder, const CString& name);
