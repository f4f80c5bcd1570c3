#include "labelapp/tracks/Mp3Info.h"

#include "labelapp/tracks/DisplayText.h"
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

constexpr DWORD kSyncMask = 0xFFE00000;
constexpr int kMaxFailedTries = 10000;
constexpr UINT kSearchBlock = 1024;
constexpr int kMaxHeaders = 6;
constexpr ULONGLONG kTagSize = 128;
constexpr UINT kId3v2HeaderSize = 10;
constexpr UINT kApeFooterSize = 32;
// ID3v2 tags written one after the other before the audio, at most.
constexpr int kMaxId3v2Tags = 8;
// Bytes of the first frame read for a VBR header (the VBRI header ends at byte 54).
constexpr UINT kVbrHeaderBytes = 64;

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

// Bytes of a frame: Layer I counts 4-byte slots; MPEG-2 and 2.5 Layer III frames hold half
// the samples of the others.
int frameLengthOf(int version, int layer, int bitrate, int sampleRate, int padding)
{
    if (layer == 1)
        return (12000 * bitrate / sampleRate + padding) * 4;
    if (layer == 3 && version != 3)
        return 72000 * bitrate / sampleRate + padding;
    return 144000 * bitrate / sampleRate + padding;
}

// One frame header that describes a frame on its own.
struct Frame {
    int version = 0, layer = 0, protection = 0, bitrate = 0, sampleRate = 0, channelMode = 0;
    int length = 0; // bytes, header included
    int samples = 0; // per channel
};

// A header of a frame whose length it gives: the sync, a version and a layer that are not
// reserved, a bitrate from the table (neither free format nor "bad") and a known rate.
bool decodeFrame(DWORD word, Frame& f)
{
    if ((word & kSyncMask) != kSyncMask)
        return false;
    f.version = kVersions[(word >> 19) & 3];
    f.layer = kLayers[(word >> 17) & 3];
    const int bitrateIndex = int((word >> 12) & 0xF);
    const int rateIndex = int((word >> 10) & 3);
    if (f.version == 0 || f.layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    f.protection = int((word >> 16) & 1);
    f.bitrate = bitrateOf(f.version, f.layer, bitrateIndex);
    f.sampleRate = kSampleRates[f.version][rateIndex];
    f.channelMode = int((word >> 6) & 3);
    f.length = frameLengthOf(f.version, f.layer, f.bitrate, f.sampleRate, int((word >> 9) & 1));
    f.samples = f.layer == 1 ? 384 : f.layer == 3 && f.version != 3 ? 576 : 1152;
    return true;
}

DWORD bigEndian32(const BYTE* p)
{
    return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3];
}

DWORD littleEndian32(const BYTE* p)
{
    return DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
}

// Up to `count` bytes from `offset` (fewer at the end of the file).
UINT readAt(CFile& file, ULONGLONG offset, BYTE* buffer, UINT count)
{
    file.Seek(LONGLONG(offset), CFile::begin);
    UINT got = 0;
    while (got < count) {
        const UINT n = file.Read(buffer + got, count - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// The bytes of the ID3v2 tag starting at `offset`, header and footer included; 0 when none
// starts there. The size field counts the tag as it is stored, unsynchronised or not.
ULONGLONG id3v2TagSize(CFile& file, ULONGLONG offset)
{
    BYTE h[kId3v2HeaderSize];
    if (readAt(file, offset, h, kId3v2HeaderSize) != kId3v2HeaderSize || std::memcmp(h, "ID3", 3) != 0
        || h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
        return 0;
    const ULONGLONG size = ULONGLONG(h[6]) << 21 | ULONGLONG(h[7]) << 14 | ULONGLONG(h[8]) << 7 | h[9];
    const bool footer = h[3] >= 4 && (h[5] & 0x10) != 0;
    return kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
}

// The bytes of an APE tag ending at `end` (its footer last, its header when it has one); 0
// when there is none or it would reach before `start`.
ULONGLONG apeTagSize(CFile& file, ULONGLONG start, ULONGLONG end)
{
    if (end < start + kApeFooterSize)
        return 0;
    BYTE footer[kApeFooterSize];
    if (readAt(file, end - kApeFooterSize, footer, kApeFooterSize) != kApeFooterSize
        || std::memcmp(footer, "APETAGEX", 8) != 0)
        return 0;
    const ULONGLONG size = ULONGLONG(littleEndian32(footer + 12))
        + ((littleEndian32(footer + 20) & 0x80000000u) ? kApeFooterSize : 0);
    return size <= end - start ? size : 0;
}

// What a VBR header in the first frame says: the frames of audio after it (0: not given),
// and whether the frame holds such a header rather than audio.
struct VbrHeader {
    DWORD frames = 0;
    bool present = false;
};

// A Xing or Info header after the side information of a Layer III frame (and its check word,
// when the frame has one), or a VBRI header 32 bytes after the frame header.
VbrHeader readVbrHeader(CFile& file, ULONGLONG at, const Frame& f)
{
    VbrHeader vbr;
    if (f.layer != 3)
        return vbr;
    BYTE bytes[kVbrHeaderBytes] = {};
    const UINT got = readAt(file, at, bytes, std::min<UINT>(kVbrHeaderBytes, UINT(f.length)));
    const bool mono = f.channelMode == 3;
    const UINT sideInfo = f.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const UINT xing = 4 + (f.protection ? 0 : 2) + sideInfo;
    if (xing + 8 <= got
        && (std::memcmp(bytes + xing, "Xing", 4) == 0 || std::memcmp(bytes + xing, "Info", 4) == 0)) {
        vbr.present = true;
        const DWORD flags = bigEndian32(bytes + xing + 4);
        if ((flags & 1) && xing + 12 <= got)
            vbr.frames = bigEndian32(bytes + xing + 8);
        return vbr;
    }
    constexpr UINT vbri = 36;
    if (vbri + 18 <= got && std::memcmp(bytes + vbri, "VBRI", 4) == 0) {
        vbr.present = true;
        vbr.frames = bigEndian32(bytes + vbri + 14);
    }
    return vbr;
}

// The sync search of FindFrameHeader, with the failed tries counted across calls.
bool findSync(CFile& file, DWORD& header, LONGLONG distance, int& failed)
{
    header = 0;
    if (distance > 0)
        file.Seek(distance, CFile::current);
    // The word at the position itself first (where a frame normally starts); then the
    // following positions, one byte apart, from blocks read ahead.
    BYTE bytes[3 + kSearchBlock];
    UINT held = file.Read(bytes, 4);
    for (UINT at = 0;; ++at) {
        if (at + 4 > held) {
            // Keep the last three bytes and read on.
            const UINT keep = held - at;
            std::memmove(bytes, bytes + at, keep);
            const UINT more = file.Read(bytes + keep, kSearchBlock);
            held = keep + more;
            at = 0;
            if (held < 4)
                return false;
        }
        header
            = DWORD(bytes[at]) << 24 | DWORD(bytes[at + 1]) << 16 | DWORD(bytes[at + 2]) << 8 | bytes[at + 3];
        if ((header & kSyncMask) == kSyncMask) {
            // The file stands just past the header.
            file.Seek(-LONGLONG(held - at - 4), CFile::current);
            return true;
        }
        if (++failed > kMaxFailedTries)
            return false;
    }
}

// The first frame of the audio between `start` and `end`: a header of a frame that is
// followed by another frame of the same stream or ends the audio (a sync word inside a
// picture or other data rarely is). The search looks at no more than 10001 positions.
bool findFirstFrame(CFile& file, ULONGLONG start, ULONGLONG end, ULONGLONG& at, Frame& frame)
{
    int failed = 0;
    DWORD word = 0;
    file.Seek(LONGLONG(start), CFile::begin);
    while (findSync(file, word, 0, failed)) {
        at = file.GetPosition() - 4;
        if (at + 4 > end)
            return false;
        if (decodeFrame(word, frame)) {
            const ULONGLONG next = at + ULONGLONG(frame.length);
            if (next == end)
                return true;
            BYTE bytes[4];
            Frame following;
            if (next + 4 <= end && readAt(file, next, bytes, 4) == 4
                && decodeFrame(bigEndian32(bytes), following) && following.version == frame.version
                && following.layer == frame.layer && following.sampleRate == frame.sampleRate)
                return true;
        }
        // No frame here: the search goes on one byte further.
        if (++failed > kMaxFailedTries)
            return false;
        file.Seek(LONGLONG(at + 1), CFile::begin);
    }
    return false;
}

// A text field of the tag: up to its first zero byte, at most `size` bytes.
CString tagText(const BYTE* field, size_t size)
{
    const void* zero = std::memchr(field, 0, size);
    size_t length = zero ? size_t(static_cast<const BYTE*>(zero) - field) : size;
    return DisplayText(CString(reinterpret_cast<const char*>(field), int(length)));
}

bool hasId3v1(CFile& file, ULONGLONG size)
{
    BYTE tag[3];
    return size > kTagSize && readAt(file, size - kTagSize, tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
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
    m_nAudioStart = m_nAudioEnd = 0;
}

BOOL CMp3Info::Open(const CString& path, CFileException* error)
{
    Reset();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, error))
        return FALSE;
    ReadFile(file, error);
    m_strPath = path;
    return TRUE;
}

BOOL CMp3Info::ReadFile(CFile& file, CFileException* error)
{
    try {
        const ULONGLONG size = file.GetLength();
        ScanFrames(file, size);
        ReadTag(file, size);
    } catch (CFileException* e) {
        if (error) {
            error->m_cause = e->m_cause;
            error->m_lOsError = e->m_lOsError;
            error->m_strFileName = file.GetFilePath();
        }
        e->Delete();
        return FALSE;
    } catch (CException* e) {
        if (error)
            error->m_cause = CFileException::generic;
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CMp3Info::FindFrameHeader(CFile& file, DWORD& header, LONGLONG distance)
{
    int failed = 0;
    return findSync(file, header, distance, failed);
}

void CMp3Info::ScanFrames(CFile& file, ULONGLONG size)
{
    // The audio lies between the ID3v2 tags at the start and the APE and ID3v1 tags at the end.
    ULONGLONG start = 0;
    for (int i = 0; i < kMaxId3v2Tags && start < size; ++i) {
        const ULONGLONG tag = id3v2TagSize(file, start);
        if (tag == 0)
            break;
        start += tag;
    }
    ULONGLONG end = hasId3v1(file, size) ? size - kTagSize : size;
    end -= apeTagSize(file, start, end);
    m_nAudioStart = start;
    m_nAudioEnd = end;
    ULONGLONG first = 0;
    Frame frame;
    if (start >= end || !findFirstFrame(file, start, end, first, frame))
        return;
    m_nVersion = frame.version;
    m_nLayer = frame.layer;
    m_nProtectionBit = frame.protection;

    // Up to six headers from the first frame on: the average bitrate, the header bits.
    file.Seek(LONGLONG(first), CFile::begin);
    LONGLONG sum = 0;
    DWORD header = 0;
    LONGLONG distance = 0;
    while (m_nFrames < kMaxHeaders && FindFrameHeader(file, header, distance)) {
        if (file.GetPosition() > end)
            break; // the search ran into the tags
        const int bitrateIndex = int((header >> 12) & 0xF);
        if (bitrateIndex == 15)
            break; // "bad": a broken header sequence
        const int bitrate = bitrateOf(m_nVersion, m_nLayer, bitrateIndex);
        const int rateIndex = int((header >> 10) & 3);
        if (rateIndex != 3)
            m_nSampleRate = kSampleRates[m_nVersion][rateIndex];
        m_nChannelMode = int((header >> 6) & 3);
        m_bCopyright = int((header >> 3) & 1);
        m_bOriginal = int((header >> 2) & 1);
        m_nEmphasis = int(header & 3);
        const int frameLength
            = frameLengthOf(m_nVersion, m_nLayer, bitrate, m_nSampleRate, int((header >> 9) & 1));
        // Free format gives no length to step over.
        if (frameLength <= 4)
            break;
        sum += bitrate;
        ++m_nFrames;
        distance = frameLength - 4;
    }
    m_nFlags |= flagFrames;
    m_nBitrate = int(sum / m_nFrames);

    // The play time: the frames a VBR header counts, else the audio at the frames' bitrate.
    const VbrHeader vbr = readVbrHeader(file, first, frame);
    double duration;
    if (vbr.frames > 0) {
        duration = double(vbr.frames) * frame.samples / frame.sampleRate;
    } else {
        const ULONGLONG audio = end - first - (vbr.present ? ULONGLONG(frame.length) : 0);
        duration = double(audio) * 8 / (m_nBitrate * 1000.0);
    }
    m_nDuration = duration < double(INT_MAX) ? int(duration) : INT_MAX;
}

void CMp3Info::ReadTag(CFile& file, ULONGLONG size)
{
    if (size <= kTagSize)
        return;
    BYTE tag[kTagSize];
    if (readAt(file, size - kTagSize, tag, UINT(kTagSize)) != kTagSize || std::memcmp(tag, "TAG", 3) != 0)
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
