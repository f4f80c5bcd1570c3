#pragma once
// Writing enhanced metafiles: records built field by field, and the whole file with its header
// and closing record.
#include "platform/mfc/gdi/metafile/MapState.h"

#include <vector>

namespace metafile
{

// One record: type and size first, fields appended, padded to 4 bytes when taken.
class RecordBuilder
{
public:
    explicit RecordBuilder(DWORD type);
    RecordBuilder& u8(uint8_t v);
    RecordBuilder& u16(uint16_t v);
    RecordBuilder& u32(DWORD v);
    RecordBuilder& i32(LONG v) { return u32(DWORD(v)); }
    RecordBuilder& point(POINT p) { return i32(p.x).i32(p.y); }
    RecordBuilder& point16(POINT p) { return u16(uint16_t(p.x)).u16(uint16_t(p.y)); }
    RecordBuilder& size(SIZE s) { return i32(s.cx).i32(s.cy); }
    RecordBuilder& rect(RECT r) { return i32(r.left).i32(r.top).i32(r.right).i32(r.bottom); }
    RecordBuilder& bytes(const void* data, size_t n);
    RecordBuilder& pad();
    size_t length() const { return bytes_.size(); }
    void setU32(size_t at, DWORD v);
    std::vector<uint8_t> take();

private:
    std::vector<uint8_t> bytes_;
};

// A metafile on a reference device with a frame (hundredths of a millimetre). Records are
// added in order; finish() puts the header in front and the EOF record with the metafile
// palette at the end.
class EmfWriter
{
public:
    EmfWriter(const RefDevice& ref, RECT frame, WORD handles);
    void add(RecordBuilder& record);
    void addPaletteEntries(const PALETTEENTRY* entries, size_t count);
    // The file, or an empty vector when it would be larger than a metafile can say.
    std::vector<uint8_t> finish();

private:
    RefDevice ref_;
    RECT frame_;
    WORD handles_;
    std::vector<uint8_t> records_;
    DWORD count_ = 0;
    std::vector<PALETTEENTRY> palette_;
};

} // namespace metafile
