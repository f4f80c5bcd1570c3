#include "labelapp/tracks/Mp3Info.h"

#include "labelapp/tracks/DisplayText.h"
#include "platform/mfc/afxfile.h"

#include <climits>
#include <cstring>

namespace
{

constexpr DWORD kSyncMask = 0xFFE00000;
constexpr int kMaxFailedTries = 10000;
constexpr UINT kSearchBlock = 1024;
constexpr int kHeadersForDuration = 6;
constexpr ULONGLONG kTagSize = 128;

// kbit/s by row and bitrate index 1-14 (index 0, free format, is 0).
const int kBitrates[5][15] = {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 Layer I
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 }, // MPEG-1 Layer II
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, // MPEG-1 Layer III
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // MPEG-2/2.5 Layer I
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 }, // MPEG-2/2.5 Layers II, III
};

// Hz by version (1 MPEG-2.5, 2 MPEG-2, 3 MPEG-1) and frequency index 0-2.
const int kSampleRates[4][3] = {
    { 0, 0, 0 },
    { 11025, 12000, 8000 },
    { 22050, 24000, 16000 },
    { 44100, 48000, 32000 },
};

// The version and layer fields decoded (the bit patterns do not follow the numbers).
const int kVersions[4] = { 1, 0, 2, 3 };
const int kLayers[4] = { 0, 3, 2, 1 };

int bitrateOf(int version, int layer, int index)
{
    if (layer == 0 || version == 0)
        return 0;
    int row = version == 3 ? layer - 1 : layer == 1 ? 3 : 4;
    return kBitrates[row][index];
}

// A text field of the tag: up to its first zero byte, at most `size` bytes.
CString tagText(const BYTE* field, size_t size)
{
    const void* zero = std::memchr(field, 0, size);
    size_t length = zero ? size_t(static_cast<const BYTE*>(zero) - field) : size;
    return DisplayText(CString(reinterpret_cast<const char*>(field), int(length)));
}

} // namespace

CMp3Info::CMp3Info(const CString& path)
{
    if (!path.IsEmpty())
        Open(path);
}

void CMp3Info::Reset()
{
    m_strPath.Empty();
    m_nFlags = 0;
    m_strArtist.Empty();
    m_strTitle.Empty();
    m_strAlbum.Empty();
    m_strComment.Empty();
    m_strYear.Empty();
    m_nTrack = 0;
    m_nGenre = 255;
    m_nFrames = m_nDuration = m_nVersion = m_nLayer = m_nProtectionBit = 0;
    m_nBitrate = m_nSampleRate = m_nChannelMode = m_nEmphasis = m_bCopyright = m_bOriginal = 0;
}

BOOL CMp3Info::Open(const CString& path)
{
    Reset();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    ReadFile(file);
    m_strPath = path;
    return TRUE;
}

BOOL CMp3Info::ReadFile(CFile& file)
{
    try {
        const ULONGLONG size = file.GetLength();
        ScanFrames(file, size);
        ReadTag(file, size);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CMp3Info::FindFrameHeader(CFile& file, DWORD& header, LONGLONG distance)
{
    header = 0;
    if (distance > 0)
        file.Seek(distance, CFile::current);
    // The word at the position itself first (where a frame normally starts); then the
    // following positions, one byte apart, from blocks read ahead.
    BYTE bytes[3 + kSearchBlock];
    UINT held = file.Read(bytes, 4);
    int failed = 0;
    for (UINT at = 0;; ++at) {
        if (at + 4 > held) {
            // Keep the last three bytes and read on.
            const UINT keep = held - at;
            std::memmove(bytes, bytes + at, keep);
            const UINT more = file.Read(bytes + keep, kSearchBlock);
            held = keep + more;
            at = 0;
            if (held < 4)
                return FALSE;
        }
        header
            = DWORD(bytes[at]) << 24 | DWORD(bytes[at + 1]) << 16 | DWORD(bytes[at + 2]) << 8 | bytes[at + 3];
        if ((header & kSyncMask) == kSyncMask) {
            // The file stands just past the header.
            file.Seek(-LONGLONG(held - at - 4), CFile::current);
            return TRUE;
        }
        if (++failed > kMaxFailedTries)
            return FALSE;
    }
}

void CMp3Info::ScanFrames(CFile& file, ULONGLONG size)
{
    file.Seek(0, CFile::begin);
    LONGLONG sum = 0;
    double duration = 0.0;
    DWORD header = 0;
    LONGLONG distance = 0;
    bool first = true;
    // Each round: the header just found, then a jump over the rest of its frame.
    while (FindFrameHeader(file, header, distance)) {
        if (first) {
            m_nVersion = kVersions[(header >> 19) & 3];
            m_nLayer = kLayers[(header >> 17) & 3];
            m_nProtectionBit = int((header >> 16) & 1);
            first = false;
        }
        const int bitrateIndex = int((header >> 12) & 0xF);
        if (bitrateIndex == 15)
            break; // "bad": a broken header sequence
        const int bitrate = bitrateOf(m_nVersion, m_nLayer, bitrateIndex);
        const int rateIndex = int((header >> 10) & 3);
        if (rateIndex != 3 && m_nVersion != 0)
            m_nSampleRate = kSampleRates[m_nVersion][rateIndex];
        if (m_nSampleRate == 0)
            break;
        m_nChannelMode = int((header >> 6) & 3);
        m_bCopyright = int((header >> 3) & 1);
        m_bOriginal = int((header >> 2) & 1);
        m_nEmphasis = int(header & 3);

        const int padding = int((header >> 9) & 1);
        int frameLength;
        if (m_nLayer == 1)
            frameLength = (12000 * bitrate / m_nSampleRate + padding) * 4;
        else if (m_nLayer == 3 && m_nVersion != 3)
            frameLength = 72000 * bitrate / m_nSampleRate + padding;
        else
            frameLength = 144000 * bitrate / m_nSampleRate + padding;
        // Free format and reserved layers give no length to step over.
        if (frameLength <= 4)
            break;
        sum += bitrate;
        ++m_nFrames;
        if (m_nFrames >= kHeadersForDuration) {
            const ULONGLONG frames = size / ULONGLONG(frameLength - 4);
            duration = frameLength * 8 / (bitrate * 1000.0) * double(frames);
            break;
        }
        distance = frameLength - 4;
    }
    if (m_nFrames > 0) {
        m_nFlags |= flagFrames;
        m_nBitrate = int(sum / m_nFrames);
        m_nDuration = duration < double(INT_MAX) ? int(duration) : INT_MAX;
    }
}

void CMp3Info::ReadTag(CFile& file, ULONGLONG size)
{
    if (size <= kTagSize)
        return;
    BYTE tag[kTagSize];
    file.Seek(LONGLONG(size - kTagSize), CFile::begin);
    if (file.Read(tag, UINT(kTagSize)) != kTagSize || std::memcmp(tag, "TAG", 3) != 0)
        return;
    m_strTitle = tagText(tag + 3, 30);
    m_strArtist = tagText(tag + 33, 30);
    m_strAlbum = tagText(tag + 63, 30);
    m_strYear = tagText(tag + 93, 4);
    if (tag[125] == 0) {
        m_strComment = tagText(tag + 97, 28);
        m_nTrack = tag[126];
    } else {
        m_strComment = tagText(tag + 97, 30);
    }
    m_nGenre = tag[127];
    m_nFlags |= flagTag;
}

CString CMp3Info::FormatDuration(int seconds)
{
    CString text;
    text.Format("%d:%02d", seconds / 60, seconds % 60);
    return text;
}
