// Fuzz target: the tips file, read as the tip dialog reads it: from the position the settings
// kept (the input's first four bytes, little-endian), three tips in turn. Each tip is a line
// the reader does not skip, no longer than a piece.
#include "labelapp/tips/TipFile.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    int32_t position;
    std::memcpy(&position, data, 4);
    const char* path = InputFile::write(data + 4, size - 4, ".txt");
    if (!path)
        return 0;
    zelvane::TipFile tips;
    if (!tips.Open(path))
        return 0;
    if (!tips.Seek(position))
        tips.Seek(0);
    std::string tip;
    for (int i = 0; i < 3 && tips.NextTip(tip); ++i)
        fuzzCheck(!zelvane::IsSkippedTipLine(tip) && tip.size() <= zelvane::TipFile::kMaxPiece);
    fuzzCheck(tips.Position() >= 0);
    return 0;
}
