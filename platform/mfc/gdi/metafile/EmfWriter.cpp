// Enhanced-metafile writing.
#include "platform/mfc/gdi/metafile/EmfWriter.h"

#include <algorithm>

namespace metafile
{

namespace
{
// Assembles an enhanced metafile in memory. A RecordBuilder gathers one record's fields, and
// EmfWriter::add takes its bytes, appends them to a shared buffer and counts the record. Palette
// colours collect separately until finish writes them into the EOF record. The header is built
// last because its size, record and palette counts depend on everything before it. Since finish
// appends the EOF record to the same buffer, call it once, after all additions.
constexpr size_t kMaxPalette = 256;
}

RecordBuilder::RecordBuilder(DWORD type)
{
    u32(type);
    // Holds the place of the size at byte 4, which take() fills in once the length is known.
    u32(0);
}

RecordBuilder& RecordBuilder::u8(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

RecordBuilder& RecordBuilder::u16(uint16_t v)
{
    // Low byte first whatever the host's order: 0x1234 becomes 34 12.
    return u8(uint8_t(v)).u8(uint8_t(v >> 8));
}

RecordBuilder& RecordBuilder::u32(DWORD v)
{
    return u16(uint16_t(v)).u16(uint16_t(v >> 16));
}

RecordBuilder& RecordBuilder::bytes(const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    return *this;
}

RecordBuilder& RecordBuilder::pad()
{
    while (bytes_.size() % 4)
        bytes_.push_back(0);
    return *this;
}

// Overwrites four bytes that must already exist; the buffer does not grow.
void RecordBuilder::setU32(size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        bytes_[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> RecordBuilder::take()
{
    // Padding comes before the size is written, so the size includes it: 10 bytes are stored as
    // 12. The buffer is then moved out, which leaves the builder spent.
    pad();
    setU32(4, DWORD(bytes_.size()));
    return std::move(bytes_);
}

EmfWriter::EmfWriter(const RefDevice& ref, RECT frame, WORD handles)
    : ref_(ref)
    , frame_(frame)
    , handles_(handles)
{
}

void EmfWriter::add(RecordBuilder& record)
{
    const std::vector<uint8_t> bytes = record.take();
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    ++count_;
}

void EmfWriter::addPaletteEntries(const PALETTEENTRY* entries, size_t count)
{
    // Colours already present are skipped without regard to flags, and further ones are dropped
    // once the palette is full.
    for (size_t i = 0; i < count && palette_.size() < kMaxPalette; ++i) {
        const PALETTEENTRY& e = entries[i];
        auto same = [&](const PALETTEENTRY& p) {
            return p.peRed == e.peRed && p.peGreen == e.peGreen && p.peBlue == e.peBlue;
        };
        if (std::none_of(palette_.begin(), palette_.end(), same))
            palette_.push_back(PALETTEENTRY { e.peRed, e.peGreen, e.peBlue, 0 });
    }
}

std::vector<uint8_t> EmfWriter::finish()
{
    RecordBuilder eof(EMR_EOF);
    // Entries start at byte 16, after type, size, count and this offset. Two entries make a record
    // of 16 + 8 + 4 = 28 bytes.
    eof.u32(DWORD(palette_.size())).u32(palette_.empty() ? 0 : 16);
    for (const PALETTEENTRY& e : palette_)
        eof.u8(e.peRed).u8(e.peGreen).u8(e.peBlue).u8(e.peFlags);
    eof.u32(DWORD(20 + 4 * palette_.size())); // nSizeLast: the record's own size
    add(eof);

    const uint64_t total = kHeaderSize + records_.size();
    if (total > UINT32_MAX)
        return {};
    ENHMETAHEADER h {};
    h.iType = EMR_HEADER;
    h.nSize = kHeaderSize;
    h.rclFrame = frame_;
    // The bounds include their right and bottom pixels, hence the 1 taken off.
    h.rclBounds = RECT { ref_.toPixelsX(frame_.left), ref_.toPixelsY(frame_.top),
        ref_.toPixelsX(frame_.right) - 1, ref_.toPixelsY(frame_.bottom) - 1 };
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = kEmfVersion;
    h.nBytes = DWORD(total);
    // The extra one is the header, which does not pass through add().
    h.nRecords = count_ + 1;
    h.nHandles = handles_;
    h.nPalEntries = DWORD(palette_.size());
    h.szlDevice = ref_.pixels;
    h.szlMillimeters = ref_.millimetres;
    h.szlMicrometers = SIZE { ref_.millimetres.cx * 1000, ref_.millimetres.cy * 1000 };
    std::vector<uint8_t> out(kHeaderSize);
    std::memcpy(out.data(), &h, kHeaderSize);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
}

} // namespace metafile
