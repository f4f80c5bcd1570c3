// Translation of Windows-metafile records into enhanced-metafile records. Windows metafiles
// number their objects by the lowest free slot of a table sized in their header; the
// translation keeps that table and writes explicit indices (slot + 1) instead.
#include "platform/mfc/gdi/metafile/WmfToEmf.h"

#include "platform/mfc/gdi/metafile/DibCheck.h"
#include "platform/mfc/gdi/metafile/EmfWriter.h"
#include "platform/mfc/gdi/metafile/EnhMetaFile.h"
#include "platform/mfc/gdi/metafile/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace metafile
{

namespace
{

// Walks a Windows metafile record by record, writes enhanced-metafile records for the functions it
// knows and registers the result under a handle. SetWinMetaFileBits calls wmfToEmf, which checks
// the header, settles frame and viewport and feeds the records to a Translator. The Translator
// writes through one EmfWriter and keeps the state that later records depend on: object slots, the
// current mapping with its saved copies, and the selected palette. Records have to be fed in file
// order, because object numbers follow from earlier creations and deletions, and bounding boxes
// are computed with the mapping in force at that moment.
enum WmfFunction : WORD {
    META_EOF = 0x0000,
    META_REALIZEPALETTE = 0x0035,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

constexpr size_t kWmfHeaderSize = 18;
// A save beyond this depth is left out of both the stack and the output, so the two keep the same
// depth.
constexpr size_t kMaxSaveDepth = 1024;
// Right and bottom lie before left and top, which marks an empty rectangle; used where no extent
// is known.
const RECT kNoBounds { 0, 0, -1, -1 };

// A rectangle of a record, stored bottom, right, top, left.
RECT boxAt(Bytes p, size_t at)
{
    return RECT { p.i16(at + 6), p.i16(at + 4), p.i16(at + 2), p.i16(at) };
}

// A point of a record, stored y, x.
POINT pointAt(Bytes p, size_t at)
{
    return POINT { p.i16(at + 2), p.i16(at) };
}

// The slot numbers here must agree with the ones the source file counts on. A creating record
// therefore takes a slot whenever one is free, even if no object can be written for it.
class Translator
{
public:
    // Slot s is written as index s + 1, so the output table needs one entry more than the file
    // declares: 3 objects use indices 1 to 3 of 4. The cap keeps 65535 + 1 from wrapping to 0 in a
    // WORD.
    Translator(const RefDevice& ref, RECT frame, SIZE viewport, WORD objects, int mode)
        : out_(ref, frame, WORD(std::min<int>(objects + 1, 0xFFFF)))
        , ref_(ref)
        , slots_(objects)
    {
        // The mode goes first because GDI ignores extents under a fixed-scale mode. The three
        // records below repeat the same steps, so map_ and the output start out equal.
        map_.setMode(mode, ref_);
        map_.setViewportExt(viewport, ref_);
        map_.setWindowExt(viewport, ref_);
        emit(RecordBuilder(EMR_SETMAPMODE).u32(DWORD(mode)));
        emit(RecordBuilder(EMR_SETVIEWPORTEXTEX).size(viewport));
        emit(RecordBuilder(EMR_SETWINDOWEXTEX).size(viewport));
    }

    void record(WORD fn, Bytes p, DWORD words);
    std::vector<uint8_t> finish() { return out_.finish(); }

private:
    // Free may be taken by the next object, Live has an object in the output, and Dead only holds
    // its number for an object that was not written.
    enum class Kind { Free, Live, Dead };
    struct Slot {
        Kind kind = Kind::Free;
        // Filled for palettes only; kept because the entries are needed again when the palette is
        // realized.
        std::vector<PALETTEENTRY> palette;
    };

    // The two overloads let a bare temporary and a named builder be passed alike.
    void emit(RecordBuilder&& r) { out_.add(r); }
    void emit(RecordBuilder& r) { out_.add(r); }
    // The lowest free slot taken for a new object (-1: the table is full).
    int take(Kind kind);
    Slot* live(WORD index);
    RECT bounds(RECT logical) const;
    RECT bounds(const std::vector<POINT>& pts) const;

    void value(DWORD type, DWORD v) { emit(RecordBuilder(type).u32(v)); }
    void box(DWORD type, Bytes p, size_t at) { emit(RecordBuilder(type).rect(boxAt(p, at))); }
    void arc(DWORD type, Bytes p);
    void points(DWORD type, Bytes p);
    void polyPolygon(Bytes p);
    void text(Bytes p, bool ext);
    void font(Bytes p);
    void palette(Bytes p);
    void dibBrush(Bytes p);
    // A blit: dest and src as x, y, cx, cy; the DIB (packed, usage RGB) when there is one.
    void blit(DWORD type, DWORD rop, RECT dest, RECT src, Bytes dib);

    EmfWriter out_;
    RefDevice ref_;
    MapState map_;
    // One mapping for each save written, the latest at the back.
    std::vector<MapState> saved_;
    std::vector<Slot> slots_;
    // A slot number counted from 0, not the written index; -1 when none is selected.
    int selectedPalette_ = -1;
};

int Translator::take(Kind kind)
{
    // With slots 0 to 2 taken and 1 deleted, the next object gets 1, and only the one after it
    // gets 3.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].kind == Kind::Free) {
            slots_[i] = Slot { kind, {} };
            return int(i);
        }
    // The creating methods write nothing in this case, since no index could name the object.
    return -1;
}

// Null for an index outside the table and for Free or Dead slots, so selecting or deleting
// something never written leaves no record.
Translator::Slot* Translator::live(WORD index)
{
    return index < slots_.size() && slots_[index].kind == Kind::Live ? &slots_[index] : nullptr;
}

// The corners are sorted after mapping because a negative extent swaps the sides. Rounding goes
// outward so the box still covers its content: device edges 10.2 and 3.7 become 3 and 11.
RECT Translator::bounds(RECT l) const
{
    const double x0 = map_.toDeviceX(l.left), x1 = map_.toDeviceX(l.right);
    const double y0 = map_.toDeviceY(l.top), y1 = map_.toDeviceY(l.bottom);
    return RECT { LONG(std::floor(std::min(x0, x1))), LONG(std::floor(std::min(y0, y1))),
        LONG(std::ceil(std::max(x0, x1))), LONG(std::ceil(std::max(y0, y1))) };
}

RECT Translator::bounds(const std::vector<POINT>& pts) const
{
    // The loop starts from pts[0], so an empty list has to leave here.
    if (pts.empty())
        return kNoBounds;
    RECT b { pts[0].x, pts[0].y, pts[0].x, pts[0].y };
    for (const POINT& q : pts) {
        b.left = std::min(b.left, q.x);
        b.top = std::min(b.top, q.y);
        b.right = std::max(b.right, q.x);
        b.bottom = std::max(b.bottom, q.y);
    }
    return bounds(b);
}

// `p` holds the parameters after the size and function words, while `words` is the size of the
// whole record; only the two DIB blits need it, to tell their two layouts apart.
void Translator::record(WORD fn, Bytes p, DWORD words)
{
    switch (fn) {
    case META_SETBKCOLOR:
        return value(EMR_SETBKCOLOR, p.u32(0));
    case META_SETTEXTCOLOR:
        return value(EMR_SETTEXTCOLOR, p.u32(0));
    case META_SETBKMODE:
        return value(EMR_SETBKMODE, p.u16(0));
    case META_SETROP2:
        return value(EMR_SETROP2, p.u16(0));
    case META_SETPOLYFILLMODE:
        return value(EMR_SETPOLYFILLMODE, p.u16(0));
    case META_SETSTRETCHBLTMODE:
        return value(EMR_SETSTRETCHBLTMODE, p.u16(0));
    case META_SETTEXTALIGN:
        return value(EMR_SETTEXTALIGN, p.u16(0));
    case META_SETWINDOWORG:
        // The mapping is followed here as well as written, or the bounds of later records would be
        // computed with a stale origin.
        map_.windowOrg = pointAt(p, 0);
        return emit(RecordBuilder(EMR_SETWINDOWORGEX).point(map_.windowOrg));
    case META_SETWINDOWEXT: {
        const POINT e = pointAt(p, 0);
        // Mapping and output change together or not at all; the extent written is the one now held
        // in map_.
        if (map_.setWindowExt(SIZE { e.x, e.y }, ref_))
            emit(RecordBuilder(EMR_SETWINDOWEXTEX).size(map_.windowExt));
        return;
    }
    case META_SAVEDC:
        if (saved_.size() < kMaxSaveDepth) {
            saved_.push_back(map_);
            emit(RecordBuilder(EMR_SAVEDC));
        }
        return;
    case META_RESTOREDC: {
        const int n = p.i16(0);
        // Only relative restores are followed. With three saved mappings, -2 brings back saved_[1]
        // and leaves one entry. Zero, positive values and depths beyond the stack are dropped, as
        // they would index outside it.
        if (n < 0 && size_t(-n) <= saved_.size()) {
            // The copy has to come before the resize, which destroys the entry.
            map_ = saved_[saved_.size() - size_t(-n)];
            saved_.resize(saved_.size() - size_t(-n));
            value(EMR_RESTOREDC, DWORD(n));
        }
        return;
    }
    case META_CREATEPENINDIRECT: {
        const int s = take(Kind::Live);
        // The width is stored as a point: x at 2 is used, y at 4 is written as 0, and the colour
        // follows at 6.
        if (s >= 0)
            emit(RecordBuilder(EMR_CREATEPEN)
                     .u32(DWORD(s + 1))
                     .u32(p.u16(0))
                     .i32(p.i16(2))
                     .i32(0)
                     .u32(p.u32(6)));
        return;
    }
    case META_CREATEBRUSHINDIRECT: {
        const int s = take(Kind::Live);
        if (s >= 0)
            emit(RecordBuilder(EMR_CREATEBRUSHINDIRECT)
                     .u32(DWORD(s + 1))
                     .u32(p.u16(0))
                     .u32(p.u32(2))
                     .u32(p.u16(6)));
        return;
    }
    case META_CREATEFONTINDIRECT:
        return font(p);
    case META_CREATEPALETTE:
        return palette(p);
    case META_DIBCREATEPATTERNBRUSH:
        return dibBrush(p);
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION:
        // Nothing is written, but without the taken slot later objects would get a lower number
        // than the file expects.
        take(Kind::Dead);
        return;
    case META_SELECTOBJECT:
        if (live(p.u16(0)))
            value(EMR_SELECTOBJECT, DWORD(p.u16(0)) + 1);
        return;
    case META_SELECTPALETTE:
        if (live(p.u16(0))) {
            selectedPalette_ = p.u16(0);
            value(EMR_SELECTPALETTE, DWORD(p.u16(0)) + 1);
        }
        return;
    case META_REALIZEPALETTE:
        // The entries go to the writer at realization, from the copy kept in the slot, ahead of
        // the record itself.
        if (selectedPalette_ >= 0 && live(WORD(selectedPalette_))) {
            const std::vector<PALETTEENTRY>& e = slots_[size_t(selectedPalette_)].palette;
            out_.addPaletteEntries(e.data(), e.size());
        }
        return emit(RecordBuilder(EMR_REALIZEPALETTE));
    case META_DELETEOBJECT:
        if (p.u16(0) < slots_.size()) {
            if (live(p.u16(0)))
                value(EMR_DELETEOBJECT, DWORD(p.u16(0)) + 1);
            // A Dead slot is freed too, though no delete is written for it. Its number becomes
            // available again just as the file assumes.
            slots_[p.u16(0)] = Slot {};
            // Otherwise a new object reusing this slot would pass for the selected palette at the
            // next realization.
            if (selectedPalette_ == p.u16(0))
                selectedPalette_ = -1;
        }
        return;
    case META_MOVETO:
        return emit(RecordBuilder(EMR_MOVETOEX).point(pointAt(p, 0)));
    case META_LINETO:
        return emit(RecordBuilder(EMR_LINETO).point(pointAt(p, 0)));
    case META_RECTANGLE:
        return box(EMR_RECTANGLE, p, 0);
    case META_ELLIPSE:
        return box(EMR_ELLIPSE, p, 0);
    case META_INTERSECTCLIPRECT:
        return box(EMR_INTERSECTCLIPRECT, p, 0);
    case META_EXCLUDECLIPRECT:
        return box(EMR_EXCLUDECLIPRECT, p, 0);
    case META_ROUNDRECT:
        // The corner ellipse comes first, height at 0 and width at 2, which moves the box to 4.
        return emit(RecordBuilder(EMR_ROUNDRECT).rect(boxAt(p, 4)).size(SIZE { p.i16(2), p.i16(0) }));
    case META_ARC:
        return arc(EMR_ARC, p);
    case META_PIE:
        return arc(EMR_PIE, p);
    case META_CHORD:
        return arc(EMR_CHORD, p);
    case META_POLYGON:
        return points(EMR_POLYGON16, p);
    case META_POLYLINE:
        return points(EMR_POLYLINE16, p);
    case META_POLYPOLYGON:
        return polyPolygon(p);
    case META_TEXTOUT:
        return text(p, false);
    case META_EXTTEXTOUT:
        return text(p, true);
    case META_PATBLT:
        // The destination is stored backwards: height at 4, width at 6, y at 8, x at 10. It
        // becomes a BitBlt without a source.
        return blit(EMR_BITBLT, p.u32(0), RECT { p.i16(10), p.i16(8), p.i16(6), p.i16(4) }, RECT {}, Bytes());
    case META_STRETCHDIB:
        // Other colour usages are dropped because blit() marks its output as RGB. The capped
        // subtraction gives length 0 for a record shorter than 22 bytes, where a plain one would
        // wrap.
        if (p.u16(4) == DIB_RGB_COLORS)
            blit(EMR_STRETCHDIBITS, p.u32(0), RECT { p.i16(20), p.i16(18), p.i16(16), p.i16(14) },
                RECT { p.i16(12), p.i16(10), p.i16(8), p.i16(6) },
                p.sub(22, p.size() - std::min<size_t>(22, p.size())));
        return;
    // For 0x0B41 the test below is 11 + 3 = 14 words: three of header and eleven of parameters,
    // with the destination in the last four, at bytes 14 to 21.
    case META_DIBSTRETCHBLT:
        // Without a bitmap the record is one word longer than its function's size byte says
        // parameters are, and keeps a reserved word before the destination.
        if (words == DWORD(fn >> 8) + 3u)
            return blit(
                EMR_BITBLT, p.u32(0), RECT { p.i16(20), p.i16(18), p.i16(16), p.i16(14) }, RECT {}, Bytes());
        // Here there is no reserved word, so the destination sits two bytes earlier and the DIB
        // starts at 20.
        return blit(EMR_STRETCHBLT, p.u32(0), RECT { p.i16(18), p.i16(16), p.i16(14), p.i16(12) },
            RECT { p.i16(10), p.i16(8), p.i16(6), p.i16(4) },
            p.sub(20, p.size() - std::min<size_t>(20, p.size())));
    case META_DIBBITBLT:
        // For 0x0940 this is 9 + 3 = 12 words, so 18 bytes of parameters with the destination at
        // 10 to 17.
        if (words == DWORD(fn >> 8) + 3u)
            return blit(
                EMR_BITBLT, p.u32(0), RECT { p.i16(16), p.i16(14), p.i16(12), p.i16(10) }, RECT {}, Bytes());
        // A BitBlt does not scale, so the source takes its width and height from the destination
        // fields at 10 and 8.
        return blit(EMR_BITBLT, p.u32(0), RECT { p.i16(14), p.i16(12), p.i16(10), p.i16(8) },
            RECT { p.i16(6), p.i16(4), p.i16(10), p.i16(8) },
            p.sub(16, p.size() - std::min<size_t>(16, p.size())));
    default:
        return; // mapping mode, viewport and unknown records
    }
}

void Translator::arc(DWORD type, Bytes p)
{
    // The parameters run opposite to the enhanced record: end point at 0, start point at 4, box at
    // 8. The output wants box, start, end.
    const RECT b = boxAt(p, 8);
    emit(RecordBuilder(type).rect(b).point(pointAt(p, 4)).point(pointAt(p, 0)));
}

void Translator::points(DWORD type, Bytes p)
{
    const WORD n = p.u16(0);
    if (!p.has(2, size_t(n) * 4))
        return;
    std::vector<POINT> pts(n);
    // Points in an array are stored x first, unlike the single points that pointAt() reads.
    for (size_t i = 0; i < n; ++i)
        pts[i] = p.point16(2 + 4 * i);
    RecordBuilder r(type);
    r.rect(bounds(pts)).u32(n);
    for (const POINT& q : pts)
        r.point16(q);
    emit(r);
}

void Translator::polyPolygon(Bytes p)
{
    const WORD figures = p.u16(0);
    if (!p.has(2, size_t(figures) * 2))
        return;
    size_t total = 0;
    for (size_t i = 0; i < figures; ++i)
        total += p.u16(2 + 2 * i);
    // The points follow the array of counts: three figures put them at 2 + 6 = 8.
    const size_t at = 2 + size_t(figures) * 2;
    if (!p.has(at, total * 4))
        return;
    std::vector<POINT> pts(total);
    for (size_t i = 0; i < total; ++i)
        pts[i] = p.point16(at + 4 * i);
    RecordBuilder r(EMR_POLYPOLYGON16);
    r.rect(bounds(pts)).u32(figures).u32(DWORD(total));
    // The counts grow from 16 to 32 bits each, while the points stay 16-bit.
    for (size_t i = 0; i < figures; ++i)
        r.u32(p.u16(2 + 2 * i));
    for (const POINT& q : pts)
        r.point16(q);
    emit(r);
}

// TEXTOUT: count, string (padded to a word), y, x. EXTTEXTOUT: y, x, count, options, the
// rectangle when the options name one, string, and optionally one spacing per byte.
void Translator::text(Bytes p, bool ext)
{
    POINT at;
    WORD count, options = 0;
    RECT rc {};
    size_t str;
    if (ext) {
        at = pointAt(p, 0);
        count = p.u16(4);
        options = p.u16(6);
        str = 8;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            // Stored left, top, right, bottom, so boxAt() does not fit here.
            rc = RECT { p.i16(8), p.i16(10), p.i16(12), p.i16(14) };
            str = 16;
        }
    } else {
        count = p.u16(0);
        str = 2;
        // An odd string is followed by a filler byte: a count of 5 occupies 6 bytes, which puts
        // the point at 2 + 6 = 8.
        at = pointAt(p, str + ((size_t(count) + 1) & ~size_t(1)));
    }
    // The string must lie inside the record, and in the short form so must the point behind it.
    if (!p.has(str, count) || (!ext && !p.has(str + ((size_t(count) + 1) & ~size_t(1)), 4)))
        return;
    // One unit per byte keeps `count` and the spacings, stored per byte, valid for the wide
    // string.
    const std::u16string units = cp1252ToUtf16(p.data() + str, count);
    const size_t dxAt = str + ((size_t(count) + 1) & ~size_t(1));
    // Spacings are optional, and an array that does not fit completely counts as absent.
    const bool hasDx = ext && count > 0 && p.has(dxAt, size_t(count) * 2);

    RecordBuilder r(EMR_EXTTEXTOUTW);
    // The extent of the text is not measured, so only a rectangle named by the options gives
    // bounds.
    r.rect(options & (ETO_OPAQUE | ETO_CLIPPED) ? bounds(rc) : kNoBounds);
    r.u32(1).u32(0).u32(0); // compatible graphics mode, no scales
    const size_t offString = kExtTextOutSize;
    // The string is rounded up to four bytes: 5 units take 10 bytes and put the spacings 12 after
    // it. The data written after pad() must land on this offset. Zero tells the player that there
    // are none.
    const size_t offDx = hasDx ? offString + ((units.size() * 2 + 3) & ~size_t(3)) : 0;
    r.point(at).u32(count).u32(DWORD(offString)).u32(options).rect(rc).u32(DWORD(offDx));
    for (char16_t u : units)
        r.u16(uint16_t(u));
    r.pad();
    for (size_t i = 0; hasDx && i < count; ++i)
        r.i32(p.i16(dxAt + 2 * i));
    emit(r);
}

// LOGFONT with 16-bit fields and an ANSI face name, to the wide font record.
void Translator::font(Bytes p)
{
    const int s = take(Kind::Live);
    if (s < 0)
        return;
    RecordBuilder r(EMR_EXTCREATEFONTINDIRECTW);
    r.u32(DWORD(s + 1));
    // Height, width, escapement, orientation and weight are widened with their sign, which matters
    // because a negative height means character height. The eight one-byte fields after them are
    // copied as they are.
    for (size_t i = 0; i < 5; ++i)
        r.i32(p.i16(2 * i));
    for (size_t i = 10; i < 18; ++i)
        r.u8(p.u8(i));
    size_t n = 0;
    // The name ends at a zero byte, at the end of the record or after 31 characters, which leaves
    // room for a terminator.
    while (n < LF_FACESIZE - 1 && p.has(18 + n, 1) && p.u8(18 + n))
        ++n;
    // The minimum keeps the pointer within a record shorter than 18 bytes; n is 0 then.
    const std::u16string face = cp1252ToUtf16(p.data() + std::min<size_t>(18, p.size()), n);
    // The field has a fixed length of 32 units, so the rest is filled with zeros.
    for (size_t i = 0; i < LF_FACESIZE; ++i)
        r.u16(i < face.size() ? uint16_t(face[i]) : 0);
    emit(r);
}

// Start (ignored), entry count, entries.
void Translator::palette(Bytes p)
{
    const int s = take(Kind::Live);
    if (s < 0)
        return;
    const WORD count = p.u16(2);
    if (count == 0 || !p.has(4, size_t(count) * 4)) {
        // The slot stays taken although no palette is written, so the numbers of later objects do
        // not shift until the file deletes this one.
        slots_[size_t(s)].kind = Kind::Dead;
        return;
    }
    std::vector<PALETTEENTRY>& e = slots_[size_t(s)].palette;
    e.resize(count);
    std::memcpy(e.data(), p.data() + 4, e.size() * 4);
    // From the version 0x300 on, the data has the layout of a LOGPALETTE, which the player copies
    // in one piece.
    emit(RecordBuilder(EMR_CREATEPALETTE)
             .u32(DWORD(s + 1))
             .u16(0x300)
             .u16(count)
             .bytes(e.data(), e.size() * 4));
}

// Style, colour usage, packed DIB.
void Translator::dibBrush(Bytes p)
{
    const int s = take(Kind::Live);
    if (s < 0)
        return;
    const Bytes dib = p.sub(4, p.size() - std::min<size_t>(4, p.size()));
    DibLayout layout;
    // The style word at 0 is not consulted; only the colour usage and a readable DIB layout decide
    // whether a brush is written.
    if (p.u16(2) != DIB_RGB_COLORS || !dibLayout(dib, layout)) {
        slots_[size_t(s)].kind = Kind::Dead;
        return;
    }
    const size_t info = layout.infoSize(), bits = dib.size() - info;
    RecordBuilder r(EMR_CREATEDIBPATTERNBRUSHPT);
    // The DIB starts at 32: 8 bytes of type and size, then these six 4-byte fields. With a 40-byte
    // header part the bits start at 72.
    r.u32(DWORD(s + 1)).u32(DIB_RGB_COLORS).u32(32).u32(DWORD(info)).u32(DWORD(32 + info)).u32(DWORD(bits));
    r.bytes(dib.data(), dib.size());
    emit(r);
}

void Translator::blit(DWORD type, DWORD rop, RECT dest, RECT src, Bytes dib)
{
    DibLayout layout;
    const bool source = dib.size() > 0;
    // An unreadable DIB drops the whole record; going on without it would turn the picture into a
    // brush fill.
    if (source && !dibLayout(dib, layout))
        return;
    // Width and height become far corners: x 10, y 20, width 30, height 40 span 10, 20 to 40, 60.
    // Negative sizes are sorted out by bounds().
    const RECT b = bounds(RECT { dest.left, dest.top, dest.left + dest.right, dest.top + dest.bottom });
    // The size of the fields ahead of the DIB, and so its offset in the record. The fields written
    // below must add up to it for each type.
    const size_t fixed = type == EMR_STRETCHDIBITS ? kStretchDibitsSize
        : type == EMR_STRETCHBLT                   ? kStretchBltSize
                                                   : kBitBltSize;
    const DWORD info = source ? DWORD(layout.infoSize()) : 0, bits = source ? DWORD(dib.size() - info) : 0;
    // Offsets and sizes stay zero without a source, and the player takes a zero header size as a
    // fill with the brush.
    const DWORD offInfo = source ? DWORD(fixed) : 0, offBits = source ? DWORD(fixed + info) : 0;
    RecordBuilder r(type);
    r.rect(b);
    if (type == EMR_STRETCHDIBITS) {
        r.i32(dest.left).i32(dest.top).i32(src.left).i32(src.top).i32(src.right).i32(src.bottom);
        r.u32(offInfo).u32(info).u32(offBits).u32(bits).u32(DIB_RGB_COLORS).u32(rop);
        // In this record the destination size comes last, after the raster operation, not next to
        // the position.
        r.i32(dest.right).i32(dest.bottom);
    } else {
        r.i32(dest.left).i32(dest.top).i32(dest.right).i32(dest.bottom).u32(rop).i32(src.left).i32(src.top);
        // The source gets no transform of its own, and white as its background colour.
        const float identity[6] = { 1, 0, 0, 1, 0, 0 };
        r.bytes(identity, sizeof(identity));
        r.u32(RGB(255, 255, 255)).u32(DIB_RGB_COLORS).u32(offInfo).u32(info).u32(offBits).u32(bits);
        if (type == EMR_STRETCHBLT)
            r.i32(src.right).i32(src.bottom);
    }
    // The packed DIB goes in whole, header part and bits back to back, which is what makes offBits
    // equal to fixed + info.
    r.bytes(dib.data(), dib.size());
    emit(r);
}

} // namespace

std::vector<uint8_t> wmfToEmf(Bytes wmf, const RefDevice& ref, const METAFILEPICT* pict)
{
    // Header: type (1 memory, 2 disk), header size in words (9), version, size in words,
    // object count, largest record, parameter count.
    const uint64_t bytes = uint64_t(wmf.u32(6)) * 2;
    const WORD type = wmf.u16(0);
    // The declared size must cover the header and fit the buffer. An empty result means a refused
    // header; bytes beyond the declared size are tolerated and cut off by `body`.
    if (!wmf.has(0, kWmfHeaderSize) || (type != 1 && type != 2) || wmf.u16(2) != 9 || bytes < kWmfHeaderSize
        || bytes > wmf.size())
        return {};
    const Bytes body = wmf.sub(0, bytes);

    const bool sized = pict && (pict->mm == MM_ANISOTROPIC || pict->mm == MM_ISOTROPIC) && pict->xExt > 0
        && pict->yExt > 0;
    // The frame is in hundredths of a millimetre. Without usable extents from the caller it covers
    // the whole device, so 320 mm become 32000.
    const RECT frame = sized ? RECT { 0, 0, pict->xExt, pict->yExt }
                             : RECT { 0, 0, ref.millimetres.cx * 100, ref.millimetres.cy * 100 };
    // At least one pixel each way, because a zero extent gives the mapping nothing to scale by.
    const SIZE viewport { std::max<LONG>(1, ref.toPixelsX(frame.right)),
        std::max<LONG>(1, ref.toPixelsY(frame.bottom)) };
    Translator t(
        ref, frame, viewport, wmf.u16(10), sized && pict->mm == MM_ISOTROPIC ? MM_ISOTROPIC : MM_ANISOTROPIC);

    size_t at = kWmfHeaderSize;
    while (body.has(at, 6)) {
        const uint64_t words = body.u32(at);
        const WORD fn = body.u16(at + 4);
        // A record has at least three words, its size and function. A smaller value would make the
        // subtraction below wrap, and zero would never advance. A record running past the end
        // stops the walk, but what was translated before it is kept.
        if (words < 3 || !body.has(at, words * 2) || fn == META_EOF)
            break;
        // A size of 5 words is 10 bytes, of which the last 4 are parameters.
        t.record(fn, body.sub(at + 6, words * 2 - 6), DWORD(words));
        at += size_t(words) * 2;
    }
    return t.finish();
}

} // namespace metafile

using namespace metafile;

HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* bits, HDC ref, const METAFILEPICT* pict)
{
    if (!bits)
        return nullptr;
    // The input is only read during this call; the translated records live in their own buffer,
    // which is then moved into the registration.
    std::vector<uint8_t> emf = wmfToEmf(Bytes(bits, size), RefDevice::of(ref), pict);
    if (emf.empty())
        return nullptr;
    return registerEnhMetaFile(std::move(emf));
}
