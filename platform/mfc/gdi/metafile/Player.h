#pragma once
// Plays enhanced-metafile records on a device context.
//
// The metafile's logical units reach the target through two maps: the metafile's own mapping
// (mode, window, viewport) onto its reference device, then the picture frame onto the target
// rectangle. Both are scalings with offsets, so the player sets the target context to one
// anisotropic mapping that does the two at once and hands it the records' own coordinates:
// pens, fonts, arcs and clip rectangles then scale as the context scales them. Every record
// is checked against its size before a field is used.
#include "platform/mfc/gdi/metafile/DibCheck.h"
#include "platform/mfc/gdi/metafile/MapState.h"
#include "platform/mfc/gdi/metafile/PlayLimits.h"

#include <vector>

namespace metafile
{

class Player
{
public:
    Player(HDC hdc, Bytes bits, const PlayLimits& limits);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays the records into rc (logical units of the target). False for a malformed record
    // or when the limits are reached.
    bool play(const RECT& rc);

private:
    enum class Setup { Play, Nothing, Fail };
    Setup setup(const RECT& rc);
    void finish();
    void dispatch(DWORD type, Bytes r);

    // ---- mapping and state (Player.cpp)
    void applyMapping();
    bool mappingRecord(DWORD type, Bytes r);
    bool stateRecord(DWORD type, Bytes r);
    void saveDc();
    void restoreDc(int relative);
    void selectClipRegion(Bytes r);
    // ---- objects (PlayerObjects.cpp)
    bool objectRecord(DWORD type, Bytes r);
    HGDIOBJ* slot(DWORD index);
    // `size`: a pen's width or a font's height, logical units.
    void store(DWORD index, HGDIOBJ obj, int size = 0);
    void select(DWORD index);
    void selected(HGDIOBJ obj, int size);
    // ---- drawing (PlayerDraw.cpp)
    bool drawRecord(DWORD type, Bytes r);
    bool polyRecord(DWORD type, Bytes r);
    bool polyPolyRecord(DWORD type, Bytes r);
    bool textRecord(DWORD type, Bytes r);
    bool blitRecord(DWORD type, Bytes r);
    bool dibPlay(Bytes r, size_t offInfo, size_t cbInfo, size_t offBits, size_t cbBits, const RECT& dest,
        RECT src, bool srcTopDown, DWORD rop);

    // ---- budget and reach (PlayerBudget.cpp)
    // What a drawing uses besides its box: nothing (pictures), the font (text), or the pen for
    // an outline whose length is charged here (shapes) or by the caller (figures).
    enum class Stroke { None, Text, Figure, Shape };
    // Whether a drawing over a logical box may be made: it, its pen and its font stay within
    // reach of the target's surface and its cost fits the budget. The cost is the area it
    // covers on the surface, the length of a shape's outline, and `extra`.
    bool admit(double left, double top, double right, double bottom, Stroke stroke, uint64_t extra = 0);
    // The same for a figure through points; the outline joins them in order.
    bool admitPoints(const std::vector<POINT>& pts);
    bool charge(uint64_t work);
    // A logical rectangle cut to the reach of the surface, for clipping records.
    RECT withinReach(RECT logical) const;
    double deviceX(double x) const { return sx_ * map_.toDeviceX(x) + tx_; }
    double deviceY(double y) const { return sy_ * map_.toDeviceY(y) + ty_; }
    LONG logicalX(double device) const;
    LONG logicalY(double device) const;

    HDC hdc_;
    Bytes bits_;
    PlayLimits limits_;
    ENHMETAHEADER header_ {};
    RefDevice ref_;
    // Reference-device pixels to target device pixels.
    double sx_ = 1, sy_ = 1, tx_ = 0, ty_ = 0;
    MapState map_;
    struct Saved {
        int level;
        MapState map;
        int fontHeight;
        int penWidth;
    };
    std::vector<Saved> saved_;
    int baseLevel_ = 0;
    HRGN initialClip_ = nullptr;
    struct Slot {
        HGDIOBJ obj = nullptr;
        int size = 0; // pens: width; fonts: |lfHeight|
    };
    std::vector<Slot> slots_;
    int fontHeight_ = 16;
    int penWidth_ = 0;
    // The target's drawable box in device pixels, for the cost of drawing.
    double surfLeft_ = 0, surfTop_ = 0, surfRight_ = 0, surfBottom_ = 0;
    uint64_t records_ = 0, work_ = 0;
    bool overBudget_ = false;
};

} // namespace metafile
