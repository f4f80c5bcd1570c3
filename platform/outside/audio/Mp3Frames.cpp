/*
 * Finds MPEG audio frames in a byte source and measures them from their headers. Mp3FrameReader
 * keeps a window of the file in buffer_, which fill tops up; next tests the bytes at the cursor
 * with parseMp3Header and either hands out a frame or moves on one byte. The first frame taken
 * fixes the format that later headers must match, and readTag searches it for encoder data. The
 * reader moves the source's position, so nobody else may read from that source in between.
 */
#include "platform/outside/audio/Mp3Frames.h"

#include <algorithm>
#include <cstring>

namespace audio
{

namespace
{

constexpr size_t kReadChunk = 64 * 1024;
// The largest frame there is (MPEG-1 layer II at 384 kbit/s and 32 kHz), and what is looked at
// after a frame: the next header or the start of a tag.
constexpr size_t kMaxFrame = 1732;
// Long enough for the longest tag mark tagFollows looks for, the 11 letters of LYRICSBEGIN.
constexpr size_t kLookAfter = 12;

// kbit/s by [MPEG-1 or not][layer - 1][index]
constexpr int kBitrates[2][3][16] = {
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } },
};
constexpr int kMpeg1Rates[3] = { 44100, 48000, 32000 };

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

// Needs 4 readable bytes at p, and leaves *header untouched when it returns false.
bool parseMp3Header(const uint8_t* p, Mp3Header* header)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3; // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Reserved values and free format are refused here, before the indexes are used: rate index 3
    // would lie outside kMpeg1Rates, and a zero bitrate gives no frame length.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    Mp3Header h;
    h.layer = 4 - layerBits;
    h.lowSampling = version != 3;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    h.sampleRate = kMpeg1Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    h.channels = (p[3] >> 6) == 3 ? 1 : 2;
    h.crc = (p[1] & 1) == 0;
    const int padding = (p[2] >> 1) & 1;
    const long bitrate = kBitrates[h.lowSampling ? 1 : 0][h.layer - 1][bitrateIndex] * 1000L;
    if (h.layer == 1) {
        h.bytes = int((12 * bitrate / h.sampleRate + padding) * 4);
        h.samples = 384;
    } else if (h.layer == 2 || !h.lowSampling) {
        // At 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100 = 417 bytes, or 418 with
        // padding.
        h.bytes = int(144 * bitrate / h.sampleRate + padding);
        h.samples = 1152;
    } else {
        // Half the samples of an MPEG-1 layer III frame, hence 72 in place of 144.
        h.bytes = int(72 * bitrate / h.sampleRate + padding);
        h.samples = 576;
    }
    // Bitrate, padding and the checksum bit are left out because they may change from frame to
    // frame, as in a variable bitrate stream.
    h.stream = uint32_t(p[1] & 0x1E) << 8 | uint32_t(rateIndex) << 4 | uint32_t(h.channels == 1);
    *header = h;
    return true;
}

Mp3FrameReader::Mp3FrameReader(ByteSource& bytes)
    : bytes_(bytes)
{
    bytes_.seek(0);
}

// True does not promise `count` bytes: near the end fewer remain, so the caller checks
// available().
bool Mp3FrameReader::fill(size_t count)
{
    if (available() >= count || atEnd_)
        return true;
    // Keep what is left at the front and read behind it.
    if (cursor_ > 0) {
        // This overwrites the bytes of the frame handed out last. With cursor_ 60000 and end_
        // 65536, the remaining 5536 bytes move to the front and base_ grows by 60000, so base_ +
        // cursor_ still names the same file offset.
        std::memmove(buffer_.data(), buffer_.data() + cursor_, available());
        base_ += cursor_;
        end_ -= cursor_;
        cursor_ = 0;
    }
    if (buffer_.size() < std::max(count, kReadChunk))
        buffer_.resize(std::max(count, kReadChunk));
    while (end_ < count) {
        const int64_t got = bytes_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0) {
            readFailed_ = atEnd_ = true;
            return false;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        end_ += size_t(got);
    }
    return true;
}

bool Mp3FrameReader::tagFollows(const uint8_t* p, size_t left) const
{
    auto starts = [&](const char* text) {
        const size_t n = std::strlen(text);
        return left >= n && std::memcmp(p, text, n) == 0;
    };
    return starts("TAG") || starts("APETAGEX") || starts("LYRICSBEGIN") || starts("ID3");
}

// The Xing or Info tag takes the place of the side information of a frame that is otherwise
// empty: zeros up to it, apart from a checksum.
void Mp3FrameReader::readTag(const uint8_t* frame, const Mp3Header& header)
{
    const uint8_t* body = frame + 4;
    const size_t size = size_t(header.bytes) - 4;
    // The length of the layer III side information, which depends on version and channel count;
    // the tag starts right behind it.
    size_t at = header.lowSampling ? (header.channels == 1 ? 9 : 17) : (header.channels == 1 ? 17 : 32);
    if (size < at + 8)
        return;
    for (size_t i = 2; i < at; ++i)
        if (body[i] != 0)
            return;
    if (std::memcmp(body + at, "Info", 4) != 0 && std::memcmp(body + at, "Xing", 4) != 0)
        return;
    // Set before the fields are read, so a tag with missing fields still keeps its frame out of
    // the audio.
    tag_.present = true;
    const uint32_t flags = bigEndian32(body + at + 4);
    at += 8;
    // Each field only when the frame holds it.
    if (flags & 1) {
        if (size < at + 4)
            return;
        tag_.frames = bigEndian32(body + at);
        at += 4;
    }
    if (flags & 2) {
        if (size < at + 4)
            return;
        tag_.bytes = bigEndian32(body + at);
        at += 4;
    }
    if (flags & 4) {
        if (size < at + 100)
            return;
        at += 100; // seek table
    }
    if (flags & 8) {
        if (size < at + 4)
            return;
        at += 4; // quality
    }
    // The LAME extension: encoder name, ..., delay and padding in 12 bits each at 21 to 23.
    if (size < at + 24 || body[at] == 0)
        return;
    tag_.lame = true;
    // Bytes 0x24 0x04 0x50 give a delay of 0x240 = 576 and a padding of 0x450 = 1104.
    tag_.delay = int(body[at + 21]) << 4 | int(body[at + 22]) >> 4;
    tag_.padding = (int(body[at + 22]) & 0xF) << 8 | int(body[at + 23]);
}

bool Mp3FrameReader::next(const uint8_t** data, size_t* size)
{
    for (;;) {
        if (!fill(kMaxFrame + kLookAfter) || available() < 4)
            return false;
        const uint8_t* p = buffer_.data() + cursor_;
        // An ID3v2 tag before the stream is passed over whole (it may hold pictures).
        if (!started_ && available() >= 10 && std::memcmp(p, "ID3", 3) == 0 && p[3] != 0xFF && p[4] != 0xFF
            && (p[6] | p[7] | p[8] | p[9]) < 0x80) {
            // The size has 7 bits per byte and excludes the 10-byte header: size bytes 0, 0, 2, 1
            // mean 257, so 267 bytes are skipped.
            uint64_t skip = 10 + (uint64_t(p[6]) << 21 | uint64_t(p[7]) << 14 | uint64_t(p[8]) << 7 | p[9]);
            if (p[5] & 0x10)
                skip += 10; // footer
            if (skip <= available()) {
                cursor_ += size_t(skip);
            } else {
                // The tag reaches beyond the buffer, so the buffer is dropped and the source
                // repositioned, at most to its end. base_ is then taken from the source to match
                // where reading resumes.
                const uint64_t target = base_ + cursor_ + skip;
                cursor_ = end_ = 0;
                base_ = target;
                if (!bytes_.seek(int64_t(std::min<uint64_t>(target, uint64_t(bytes_.size())))))
                    return false;
                base_ = uint64_t(bytes_.tell());
                atEnd_ = false;
            }
            continue;
        }
        Mp3Header h;
        if (parseMp3Header(p, &h) && (!started_ || h.stream == format_.stream)) {
            const size_t left = available();
            const size_t frameBytes = size_t(h.bytes);
            bool take;
            bool cut = false;
            if (left < frameBytes) {
                // The end of the file cuts it: taken only right behind a frame.
                cut = take = started_ && pendingJunk_ == 0;
            } else if (left == frameBytes) {
                take = true;
            } else {
                Mp3Header following;
                const uint8_t* q = p + frameBytes;
                // Until a first frame is taken, only a matching second header confirms a candidate
                // that has more bytes behind it; a tag mark counts only after that.
                take = (left - frameBytes >= 4 && parseMp3Header(q, &following)
                           && following.stream == h.stream)
                    || (started_ && tagFollows(q, left - frameBytes));
            }
            if (take) {
                const uint64_t at = base_ + cursor_;
                if (!started_) {
                    started_ = true;
                    format_ = h;
                    firstStart_ = lastEnd_ = at;
                    if (h.layer == 3)
                        readTag(p, h);
                    // The tag's frame is not counted in frames_, but its bytes belong to
                    // streamBytes().
                    if (tag_.present) {
                        cursor_ += frameBytes;
                        lastEnd_ = at + frameBytes;
                        continue;
                    }
                }
                // Skipped bytes become junk now that a frame follows them; a tag at the end of the
                // file stays pending and is not reported as damage.
                junk_ += pendingJunk_;
                pendingJunk_ = 0;
                ++frames_;
                *size = frameBytes;
                if (cut) {
                    // The missing part must be added in a separate buffer: a 417-byte frame with
                    // 300 bytes left gets 117 zeros. lastEnd_ below counts just the 300 real
                    // bytes.
                    completed_.assign(p, p + left);
                    completed_.resize(frameBytes, 0);
                    *data = completed_.data();
                    cut_ = true;
                    cursor_ = end_;
                    lastEnd_ = at + left;
                } else {
                    *data = p;
                    cursor_ += frameBytes;
                    lastEnd_ = at + frameBytes;
                }
                return true;
            }
        }
        // Bytes before the first frame are not counted. Moving one byte at a time finds a real
        // header even inside the span a rejected one claimed.
        if (started_)
            ++pendingJunk_;
        ++cursor_;
    }
}

} // namespace audio
