#pragma once
// The mapping state of a metafile's own context (mode, window and viewport) on its reference
// device, and the reference device's scale. Logical units go to reference-device pixels.
#include "platform/mfc/gdi/metafile/EmfFormat.h"

namespace metafile
{

// A reference device: pixels and millimetres (both positive).
struct RefDevice {
    SIZE pixels { 1024, 768 };
    SIZE millimetres { 271, 203 };
    static RefDevice of(const ENHMETAHEADER& h);
    static RefDevice of(HDC hdc); // the screen when null
    // Hundredths of a millimetre to pixels and back, rounded.
    LONG toPixelsX(int64_t hundredthsMm) const;
    LONG toPixelsY(int64_t hundredthsMm) const;
};

struct MapState {
    int mode = MM_TEXT;
    POINT windowOrg { 0, 0 }, viewportOrg { 0, 0 };
    SIZE windowExt { 1, 1 }, viewportExt { 1, 1 };

    // The record's effect; false when it does not apply (bad mode, zero extent, fixed mode).
    bool setMode(int m, const RefDevice& ref);
    bool setWindowExt(SIZE e, const RefDevice& ref) { return setExtent(windowExt, e, ref); }
    bool setViewportExt(SIZE e, const RefDevice& ref) { return setExtent(viewportExt, e, ref); }
    bool scaleWindowExt(LONG xNum, LONG xDenom, LONG yNum, LONG yDenom, const RefDevice& ref)
    {
        return scaleExtent(windowExt, xNum, xDenom, yNum, yDenom, ref);
    }
    bool scaleViewportExt(LONG xNum, LONG xDenom, LONG yNum, LONG yDenom, const RefDevice& ref)
    {
        return scaleExtent(viewportExt, xNum, xDenom, yNum, yDenom, ref);
    }

    // Reference-device pixels per logical unit (signed), and the pixel of logical 0.
    double scaleX() const { return double(viewportExt.cx) / windowExt.cx; }
    double scaleY() const { return double(viewportExt.cy) / windowExt.cy; }
    double toDeviceX(double x) const { return (x - windowOrg.x) * scaleX() + viewportOrg.x; }
    double toDeviceY(double y) const { return (y - windowOrg.y) * scaleY() + viewportOrg.y; }

private:
    bool setExtent(SIZE& extent, SIZE e, const RefDevice& ref);
    bool scaleExtent(SIZE& extent, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom, const RefDevice& ref);
    void fixIsotropic(const RefDevice& ref);
};

} // namespace metafile
