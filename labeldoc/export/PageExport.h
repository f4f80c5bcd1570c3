#pragma once
// Pages exported as pictures: the page itself drawn at its zoom-1 pixel size whatever the
// view's zoom (grey around the disc and in its hole, a black frame on the edge of the others,
// spine lines on the back), saved as JPEG at quality 100.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/image/RasterImage.h"

// "__DISK", "__FRONT", "__INSIDE", "__BACK".
const char* PageImageSuffix(int page);

// The order both exports go through the pages: back, disc, front, inside.
extern const int kExportOrder[4];

// The page drawn at zoom 1 into a picture of its pixel size at the screen's scale. Pages are
// drawn on a buffer of their own (the view's is left as it is); the background picture only
// when bBackground.
bool RenderPageForExport(CLabelDocument& doc, int page, BOOL bBackground, CRasterImage& out);

// Writes "<path>.jpg" whole or not at all; FALSE when it cannot, with the reason in `why`
// when given ("Disk full while accessing <file>.", ...).
BOOL ExportPageImage(
    CLabelDocument& doc, int page, const CString& pathWithoutExtension, CString* why = nullptr);

// Export Cover As Images: the checked pages (indexed disc, front, inside, back) as
// "<folder>/<name><suffix>.jpg", in the export order. A page that cannot be written leaves no
// file and the others go on; then one box says "Export image file error!" with the reason for
// each page that failed. FALSE when any failed.
BOOL ExportPageImages(CLabelDocument& doc, const BOOL checked[4], const CString& folder, const CString& name);
