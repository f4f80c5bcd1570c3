// Fuzz target: the MP3 reader over any file: the tags, frame headers, VBR headers and the sync
// search.
#include "labelapp/tracks/Mp3Info.h"

#include "platform/mfc/afxfile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CMp3Info info;
    info.ReadFile(file);
    const bool sane = info.m_nFrames >= 0 && info.m_nFrames <= 6 && info.m_nDuration >= 0
        && info.m_nBitrate >= 0 && (info.m_nDuration == 0 || info.m_nFrames > 0)
        && info.m_strTitle.GetLength() <= 60;
    if (!sane)
        __builtin_trap();
    return 0;
}
