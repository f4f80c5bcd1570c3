#pragma once
// The object behind an HENHMETAFILE: checked EMF bytes, never changed after creation.
#include "platform/mfc/gdi/metafile/EmfFormat.h"

#include <vector>

namespace metafile
{

struct EnhMetaFile {
    std::vector<uint8_t> bits; // exactly the header's nBytes
    Bytes view() const { return Bytes(bits.data(), bits.size()); }
};

// A new handle for checked bits (see validHeader).
HENHMETAFILE registerEnhMetaFile(std::vector<uint8_t> bits);
// The picture behind a handle, or null for an unknown one. Valid until DeleteEnhMetaFile.
const EnhMetaFile* lookupEnhMetaFile(HENHMETAFILE h);

} // namespace metafile
