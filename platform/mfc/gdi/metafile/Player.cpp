// The record loop of the player, its mapping onto the target, and the state records
// (attributes, save and restore, clipping).
#include "platform/mfc/gdi/metafile/Player.h"

#include "platform/mfc/gdi/metafile/EnhMetaFile.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace metafile
{

namespace
{

// Extents stay within 2^30 and device coordinates within 2^28, so both fit a LONG.
constexpr double kMaxExtent = double(1 << 30);
constexpr double kDeviceLimit = double(1 << 28);

std::mutex& limitsMutex()
{
    static std::mutex m;
    return m;
}

// Callers hold limitsMutex while they use the reference.
PlayLimits& currentLimits()
{
    static PlayLimits limits;
    return limits;
}

// Clamping comes before rounding, so a far-off coordinate cannot overflow the integer conversion.
LONG clampDevice(double v)
{
    return LONG(std::llround(std::clamp(v, -kDeviceLimit, kDeviceLimit)));
}

// Integer window and viewport extents whose ratio is `ratio` (device pixels per logical
// unit), the window extent keeping the sign of `base`. The window extent grows in powers of
// two until the viewport extent carries enough digits.
void fitRatio(double ratio, LONG base, LONG& window, LONG& viewport)
{
    // For a ratio of 1/3 and a base of 1, the window doubles up to 2^26, the first power whose
    // viewport reaches 2^24; the viewport is then 22369621, so rounding costs almost no precision.
    double w = base;
    while (std::fabs(ratio * w) < double(1 << 24) && std::fabs(w) * 2 <= kMaxExtent)
        w *= 2;
    // A steep ratio would push the viewport past the limit, so the window shrinks instead, to no
    // less than 1 in size.
    if (std::fabs(ratio * w) > kMaxExtent)
        w = std::copysign(std::max(1.0, std::floor(kMaxExtent / std::fabs(ratio))), w);
    double v = std::clamp(std::round(ratio * w), -kMaxExtent, kMaxExtent);
    // A viewport extent of zero would not be a usable mapping, so the smallest one with the right
    // sign stands in.
    if (v == 0)
        v = (ratio < 0) != (w < 0) ? -1 : 1;
    window = LONG(w);
    viewport = LONG(v);
}

} // namespace

// Returns a copy made under the lock; a playing keeps the limits it started with even if they are
// changed meanwhile.
PlayLimits playLimits()
{
    std::lock_guard<std::mutex> lock(limitsMutex());
    return currentLimits();
}

void setPlayLimits(const PlayLimits& limits)
{
    std::lock_guard<std::mutex> lock(limitsMutex());
    currentLimits() = limits;
}

// Only stores its arguments. `bits` is a view, so the bytes must outlive the player; the context
// is first changed in setup.
Player::Player(HDC hdc, Bytes bits, const PlayLimits& limits)
    : hdc_(hdc)
    , bits_(bits)
    , limits_(limits)
{
}

// Covers the paths where play returns before its own call to finish. A second call finds nothing
// left to restore or delete.
Player::~Player()
{
    finish();
}

// An empty target rectangle counts as success with nothing drawn. Otherwise success needs both
// well-formed records and a budget that held.
bool Player::play(const RECT& rc)
{
    switch (setup(rc)) {
    case Setup::Fail:
        return false;
    case Setup::Nothing:
        return true;
    case Setup::Play:
        break;
    }
    const bool wellFormed = forEachRecord(bits_, [&](DWORD type, Bytes r) {
        // Every record counts, including those dispatch passes over. Drawing charges can set the
        // same flag from inside dispatch, hence the test after it as well.
        if (++records_ > limits_.maxRecords)
            overBudget_ = true;
        if (!overBudget_)
            dispatch(type, r);
        return !overBudget_;
    });
    finish();
    return wellFormed && !overBudget_;
}

Player::Setup Player::setup(const RECT& rc)
{
    header_ = readHeader(bits_);
    ref_ = RefDevice::of(header_);
    // The frame in reference pixels; pictures without one are placed by their bounds.
    double left = ref_.toPixelsX(header_.rclFrame.left), right = ref_.toPixelsX(header_.rclFrame.right);
    double top = ref_.toPixelsY(header_.rclFrame.top), bottom = ref_.toPixelsY(header_.rclFrame.bottom);
    // Bounds are inclusive, so one is added to the far edges: 0 to 99 is 100 pixels wide.
    if (left == right || top == bottom) {
        left = header_.rclBounds.left;
        right = double(header_.rclBounds.right) + 1;
        top = header_.rclBounds.top;
        bottom = double(header_.rclBounds.bottom) + 1;
    }
    // The corners are converted while the caller's mapping is still in force; the mapping set
    // further down would give other pixels.
    POINT corners[2] = { { rc.left, rc.top }, { rc.right, rc.bottom } };
    if (left >= right || top >= bottom || !LPtoDP(hdc_, corners, 2))
        return Setup::Fail;
    if (corners[0].x == corners[1].x || corners[0].y == corners[1].y)
        return Setup::Nothing;
    // A frame from 0 to 1024 played onto device columns 100 to 612 gives a scale of 0.5 and an
    // offset of 100, so reference pixel 512 lands on 356. A reversed target gives a negative scale
    // and mirrors the picture. The divisors are positive because of the check above.
    sx_ = (corners[1].x - corners[0].x) / (right - left);
    tx_ = corners[0].x - left * sx_;
    sy_ = (corners[1].y - corners[0].y) / (bottom - top);
    ty_ = corners[0].y - top * sy_;

    RECT box {};
    // The clip box comes in logical units and is also converted under the caller's mapping, which
    // may flip an axis, hence the min and max. With an empty clip the surface box stays zero.
    if (GetClipBox(hdc_, &box) != NULLREGION) {
        POINT b[2] = { { box.left, box.top }, { box.right, box.bottom } };
        LPtoDP(hdc_, b, 2);
        surfLeft_ = std::min(b[0].x, b[1].x);
        surfRight_ = std::max(b[0].x, b[1].x);
        surfTop_ = std::min(b[0].y, b[1].y);
        surfBottom_ = std::max(b[0].y, b[1].y);
    }

    // Must precede every change to the context, as finish returns to this level.
    baseLevel_ = SaveDC(hdc_);
    if (baseLevel_ <= 0)
        return Setup::Fail;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means that a clip region exists and was copied into `clip`, which the player
    // then owns until finish. Otherwise initialClip_ stays null, and selecting null later means no
    // clipping.
    if (GetClipRgn(hdc_, clip) == 1)
        initialClip_ = clip;
    else
        DeleteObject(clip);
    // One slot for each handle the header announces, slot 0 included.
    slots_.assign(header_.nHandles, Slot {});

    // Playing starts from a context in its default state.
    SelectObject(hdc_, GetStockObject(BLACK_PEN));
    SelectObject(hdc_, GetStockObject(WHITE_BRUSH));
    SelectObject(hdc_, GetStockObject(SYSTEM_FONT));
    SelectPalette(hdc_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    SetTextColor(hdc_, RGB(0, 0, 0));
    SetBkColor(hdc_, RGB(255, 255, 255));
    SetBkMode(hdc_, OPAQUE);
    SetROP2(hdc_, R2_COPYPEN);
    SetPolyFillMode(hdc_, ALTERNATE);
    SetStretchBltMode(hdc_, BLACKONWHITE);
    SetTextAlign(hdc_, TA_NOUPDATECP | TA_LEFT | TA_TOP);
    SetTextCharacterExtra(hdc_, 0);
    SetArcDirection(hdc_, AD_COUNTERCLOCKWISE);
    // The mode comes first because a context ignores extents set in a fixed mode such as MM_TEXT.
    SetMapMode(hdc_, MM_ANISOTROPIC);
    applyMapping();
    MoveToEx(hdc_, 0, 0, nullptr);
    return Setup::Play;
}

// Restoring the base level also drops any levels the metafile saved and left open. It must come
// before the deletions: it puts the caller's objects back, and GDI does not delete an object that
// is still selected.
void Player::finish()
{
    if (baseLevel_ > 0)
        RestoreDC(hdc_, baseLevel_);
    baseLevel_ = 0;
    for (Slot& s : slots_)
        if (s.obj)
            DeleteObject(s.obj);
    slots_.clear();
    if (initialClip_)
        DeleteObject(initialClip_);
    initialClip_ = nullptr;
}

// Unknown records are passed over.
void Player::dispatch(DWORD type, Bytes r)
{
    // Each handler returns true for a record type it knows, even if the record was too short to
    // apply, so the first match ends the search.
    if (mappingRecord(type, r) || stateRecord(type, r) || objectRecord(type, r))
        return;
    drawRecord(type, r);
}

// ---------------------------------------------------------------- mapping

void Player::applyMapping()
{
    // The target position of a logical x is sx_ * ((x - windowOrg.x) * scaleX + viewportOrg.x) +
    // tx_. The extents therefore carry the product of both scales, and the viewport origin carries
    // everything that does not depend on x. This must run after each change to map_, or the
    // context and the player's own cost estimates would disagree.
    LONG wx, vx, wy, vy;
    fitRatio(sx_ * map_.scaleX(), map_.windowExt.cx, wx, vx);
    fitRatio(sy_ * map_.scaleY(), map_.windowExt.cy, wy, vy);
    SetWindowOrgEx(hdc_, map_.windowOrg.x, map_.windowOrg.y, nullptr);
    SetWindowExtEx(hdc_, wx, wy, nullptr);
    SetViewportExtEx(hdc_, vx, vy, nullptr);
    SetViewportOrgEx(hdc_, clampDevice(sx_ * map_.viewportOrg.x + tx_),
        clampDevice(sy_ * map_.viewportOrg.y + ty_), nullptr);
}

// Records of the metafile's mapping. Returns whether the record was one of them.
bool Player::mappingRecord(DWORD type, Bytes r)
{
    // Fields start at byte 8, after the record's type and size. A short or inapplicable record
    // leaves the context alone but is still reported as handled.
    bool changed = false;
    switch (type) {
    case EMR_SETMAPMODE:
        changed = r.size() >= 12 && map_.setMode(r.i32(8), ref_);
        break;
    case EMR_SETWINDOWEXTEX:
        changed = r.size() >= 16 && map_.setWindowExt(r.size2(8), ref_);
        break;
    case EMR_SETVIEWPORTEXTEX:
        changed = r.size() >= 16 && map_.setViewportExt(r.size2(8), ref_);
        break;
    case EMR_SETWINDOWORGEX:
        if ((changed = r.size() >= 16))
            map_.windowOrg = r.point(8);
        break;
    case EMR_SETVIEWPORTORGEX:
        if ((changed = r.size() >= 16))
            map_.viewportOrg = r.point(8);
        break;
    case EMR_SCALEWINDOWEXTEX:
        changed = r.size() >= 24 && map_.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20), ref_);
        break;
    case EMR_SCALEVIEWPORTEXTEX:
        changed = r.size() >= 24 && map_.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20), ref_);
        break;
    default:
        return false;
    }
    if (changed)
        applyMapping();
    return true;
}

// ---------------------------------------------------------------- attributes and state

bool Player::stateRecord(DWORD type, Bytes r)
{
    // `v` is used only in cases guarded by `one`.
    const bool one = r.size() >= 12; // records with one 32-bit field
    const DWORD v = r.u32(8);
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
        break;
    case EMR_SETBKMODE:
        if (one)
            SetBkMode(hdc_, int(v));
        break;
    case EMR_SETPOLYFILLMODE:
        if (one)
            SetPolyFillMode(hdc_, int(v));
        break;
    case EMR_SETROP2:
        if (one)
            SetROP2(hdc_, int(v));
        break;
    case EMR_SETSTRETCHBLTMODE:
        if (one)
            SetStretchBltMode(hdc_, int(v));
        break;
    case EMR_SETTEXTALIGN:
        // TA_CENTER and TA_BASELINE contain the bits of TA_RIGHT and TA_BOTTOM, so the mask keeps
        // every alignment and drops other flags such as TA_RTLREADING.
        if (one)
            SetTextAlign(hdc_, v & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
        break;
    case EMR_SETTEXTCOLOR:
        if (one)
            SetTextColor(hdc_, v);
        break;
    case EMR_SETBKCOLOR:
        if (one)
            SetBkColor(hdc_, v);
        break;
    case EMR_SETARCDIRECTION:
        if (one)
            SetArcDirection(hdc_, int(v));
        break;
    case EMR_MOVETOEX:
        if (r.size() >= 16)
            MoveToEx(hdc_, r.i32(8), r.i32(12), nullptr);
        break;
    case EMR_SAVEDC:
        saveDc();
        break;
    case EMR_RESTOREDC:
        if (one)
            restoreDc(r.i32(8));
        break;
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT:
        if (r.size() >= 24) {
            // Cut to the surface's reach first, so extreme coordinates do not get to the context.
            const RECT c = withinReach(r.rect(8));
            if (type == EMR_INTERSECTCLIPRECT)
                IntersectClipRect(hdc_, c.left, c.top, c.right, c.bottom);
            else
                ExcludeClipRect(hdc_, c.left, c.top, c.right, c.bottom);
        }
        break;
    case EMR_EXTSELECTCLIPRGN:
        if (r.size() >= 16)
            selectClipRegion(r);
        break;
    default:
        return false;
    }
    return true;
}

// The mapping, font height and pen width are stored next to the context's level because the player
// keeps its own copies for estimating cost, and RestoreDC cannot bring those back.
void Player::saveDc()
{
    if (int(saved_.size()) >= limits_.maxSaveDepth)
        return;
    const int level = SaveDC(hdc_);
    if (level > 0)
        saved_.push_back(Saved { level, map_, fontHeight_, penWidth_ });
}

// Only levels the metafile saved itself can be restored: relative counts back from the
// latest, as the records give them.
void Player::restoreDc(int relative)
{
    // Zero and positive values are refused, as are counts beyond the saved levels; the base level
    // saved by setup thus stays out of the metafile's reach. Negating in 64 bits keeps the lowest
    // int from overflowing.
    if (relative >= 0 || int64_t(-int64_t(relative)) > int64_t(saved_.size()))
        return;
    // With three levels saved, -2 gives index 1: the second save is restored and only the first
    // remains.
    const size_t index = saved_.size() - size_t(-int64_t(relative));
    // Copied out because the resize destroys the entry.
    const Saved s = saved_[index];
    saved_.resize(index);
    // The level is absolute, so later saves are discarded with it. The context's mapping returns
    // too, so applyMapping is not needed.
    RestoreDC(hdc_, s.level);
    map_ = s.map;
    fontHeight_ = s.fontHeight;
    penWidth_ = s.penWidth;
}

// A clip region in reference-device pixels. The metafile clips within the clip the target had
// when playing began, never outside it.
void Player::selectClipRegion(Bytes r)
{
    const DWORD bytes = r.u32(8);
    const int mode = r.i32(12);
    if (mode < RGN_AND || mode > RGN_COPY)
        return;
    const Bytes data = r.sub(16, bytes);
    // Without region data only RGN_COPY has an effect: it goes back to the clip the target started
    // with.
    if (bytes == 0 || data.size() == 0) {
        if (mode == RGN_COPY)
            SelectClipRgn(hdc_, initialClip_);
        return;
    }
    // The rectangles begin after the header, whose stated size counts only if it is at least the
    // standard one.
    const DWORD headerSize = std::max<DWORD>(data.u32(0), sizeof(RGNDATAHEADER));
    const DWORD count = data.u32(8);
    // The count is checked against the data in 64 bits before it sizes the allocation, and is
    // charged to the budget.
    if (!data.has(headerSize, uint64_t(count) * 16) || !charge(count))
        return;
    std::vector<uint8_t> out(sizeof(RGNDATAHEADER) + size_t(count) * sizeof(RECT));
    RGNDATAHEADER h {};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = count;
    h.nRgnSize = DWORD(size_t(count) * sizeof(RECT));
    std::memcpy(out.data(), &h, sizeof(h));
    for (DWORD i = 0; i < count; ++i) {
        const RECT c = data.rect(headerSize + size_t(i) * 16);
        // Region coordinates are already reference pixels, so only the frame's scale and offset
        // apply, not map_. Mirroring can swap the edges; min and max put them in order again.
        const LONG x0 = clampDevice(sx_ * c.left + tx_), x1 = clampDevice(sx_ * c.right + tx_);
        const LONG y0 = clampDevice(sy_ * c.top + ty_), y1 = clampDevice(sy_ * c.bottom + ty_);
        const RECT d { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
        std::memcpy(out.data() + sizeof(RGNDATAHEADER) + size_t(i) * sizeof(RECT), &d, sizeof(d));
    }
    HRGN rgn = ExtCreateRegion(nullptr, DWORD(out.size()), reinterpret_cast<const RGNDATA*>(out.data()));
    if (!rgn)
        return;
    // Copying starts from the initial clip and narrows it to the region.
    if (mode == RGN_COPY) {
        SelectClipRgn(hdc_, initialClip_);
        ExtSelectClipRgn(hdc_, rgn, RGN_AND);
    } else {
        // Modes such as RGN_OR can widen the clip, so the initial clip is intersected again
        // afterwards.
        ExtSelectClipRgn(hdc_, rgn, mode);
        if (initialClip_)
            ExtSelectClipRgn(hdc_, initialClip_, RGN_AND);
    }
    // Selecting a clip region copies it, so this one can be deleted here.
    DeleteObject(rgn);
}

} // namespace metafile

using namespace metafile;

// The player reads the picture's bytes in place, so the handle must not be deleted while it plays.
// The player's destructor restores the context on every way out.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE h, const RECT* rc)
{
    const EnhMetaFile* emf = lookupEnhMetaFile(h);
    if (!emf || !rc)
        return FALSE;
    Player player(hdc, emf->view(), playLimits());
    return player.play(*rc);
}
