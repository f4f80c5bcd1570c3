/*
 * Reads WAVE files in two stages: parseWavHeader walks the chunks and fills a WavLayout, and a
 * WavSource then streams the sample bytes from the offset found there. Reads go through fill,
 * which loads whole frames into buffer_ and counts them in done_, and a converter turns them into
 * floats or 16-bit integers. The source only moves forward, so start has to seek to the data
 * before the first read. A failure is kept in error_ and makes later reads fail too.
 */
#include "platform/outside/audio/WavReader.h"

#include "platform/outside/audio/SampleConvert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace audio
{

namespace
{

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChunks = 4096;
constexpr uint32_t kMaxFmtSize = 1024;
// The tail that every WAVE_FORMAT_EXTENSIBLE sub-format GUID shares after its format tag.
constexpr uint8_t kGuidTail[14]
    = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p)
{
    // The casts to uint32_t come before the shifts, because a byte of 0x80 or more shifted by 24
    // as an int would run into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool formatError(AudioError* error, const std::string& what)
{
    return failWith(error, AudioFailure::Format, "not a usable WAVE file: " + what);
}

// Reads the fmt chunk's fields into `layout`.
bool readFormat(const uint8_t* fmt, uint32_t size, WavLayout* layout, AudioError* error)
{
    if (size < 16)
        return formatError(error, "fmt chunk too short");
    uint16_t tag = le16(fmt);
    int channels = le16(fmt + 2);
    uint32_t rate = le32(fmt + 4);
    int blockAlign = le16(fmt + 12);
    int bits = le16(fmt + 14);
    uint32_t mask = 0;
    if (tag == kFormatExtensible) {
        if (size < 40 || le16(fmt + 16) < 22)
            return formatError(error, "extensible fmt chunk too short");
        int validBits = le16(fmt + 18);
        mask = le32(fmt + 20);
        if (std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) != 0)
            return formatError(error, "unknown sub-format");
        // From here the sub-format's tag stands in for 0xFFFE, so the checks below treat both
        // header kinds alike.
        tag = le16(fmt + 24);
        if (validBits > bits)
            return formatError(error, "more valid bits than the container holds");
    }
    if (tag != kFormatPcm && tag != kFormatFloat)
        return formatError(error, "compressed or unknown encoding " + std::to_string(tag));
    bool isFloat = tag == kFormatFloat;
    bool bitsOk
        = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk)
        return formatError(error, std::to_string(bits) + "-bit samples");
    if (channels < 1 || channels > kMaxWavChannels)
        return formatError(error, std::to_string(channels) + " channels");
    if (rate < uint32_t(kMinSampleRate) || rate > uint32_t(kMaxSampleRate))
        return formatError(error, "sample rate " + std::to_string(rate));
    // The converters step through tightly packed samples, so a frame must be exactly that long: 2
    // channels of 24 bits need 6 bytes.
    if (blockAlign != channels * bits / 8)
        return formatError(error, "block size does not match the sample size");
    // A mask that does not name one speaker per channel is replaced: mono becomes front centre
    // (0x4), and other counts take the lowest bits, so 6 channels give (1 << 6) - 1 = 0x3F.
    if (mask == 0 || std::popcount(mask) != channels)
        mask = channels == 1 ? 0x4 : (channels >= 32 ? ~0u : (1u << channels) - 1);
    layout->info.format = AudioFormat::Wav;
    layout->info.sampleRate = int(rate);
    layout->info.channels = channels;
    layout->info.bitsPerSample = bits;
    layout->info.floatingPoint = isFloat;
    layout->info.channelMask = mask;
    layout->bytesPerSample = bits / 8;
    return true;
}

class WavSource final : public SampleSource
{
public:
    WavSource(std::unique_ptr<ByteSource> bytes, const WavLayout& layout)
        : bytes_(std::move(bytes))
        , layout_(layout)
    {
        info_ = layout.info;
    }

    bool start(AudioError* error)
    {
        if (!bytes_->seek(layout_.dataOffset))
            return failWith(error, AudioFailure::Read, "cannot reach the sample data");
        return true;
    }

    bool hasInt16() const override { return !info_.floatingPoint; }

    int64_t readInt16(int16_t* out, size_t frames) override
    {
        // The base version records the failure and returns -1, which also stops later readFloat
        // calls, as fill checks the same error_.
        if (info_.floatingPoint)
            return SampleSource::readInt16(out, frames);
        int64_t n = fill(frames);
        if (n > 0)
            convertToInt16(buffer_.data(), size_t(n) * size_t(info_.channels), out);
        return n;
    }

    int64_t readFloat(float* out, size_t frames) override
    {
        int64_t n = fill(frames);
        if (n > 0)
            convertToFloat(buffer_.data(), size_t(n) * size_t(info_.channels), out);
        return n;
    }

private:
    std::unique_ptr<ByteSource> bytes_;
    WavLayout layout_;
    uint64_t done_ = 0;
    std::vector<uint8_t> buffer_;

    // Reads the bytes of up to `frames` frames into buffer_.
    int64_t fill(size_t frames)
    {
        if (error_)
            return -1;
        // done_ never passes info_.frames, so the subtraction cannot wrap; at 0 the read reports
        // the end without touching the file.
        uint64_t left = info_.frames - done_;
        size_t n = size_t(std::min<uint64_t>(frames, left));
        if (n == 0)
            return 0;
        size_t frameBytes = size_t(layout_.bytesPerSample) * size_t(info_.channels);
        buffer_.resize(n * frameBytes);
        size_t got = 0;
        // A read may return fewer bytes than asked, so it is repeated until the frames are
        // complete. Running out here is a failure, not an end, because parsing had counted these
        // frames as present; done_ then stays unchanged.
        while (got < buffer_.size()) {
            int64_t r = bytes_->read(buffer_.data() + got, buffer_.size() - got);
            if (r < 0)
                return fail(AudioFailure::Read, "read error: " + bytes_->errorText());
            if (r == 0)
                return fail(AudioFailure::Decode, "the file ends before its sample data");
            got += size_t(r);
        }
        done_ += n;
        return int64_t(n);
    }

    void convertToInt16(const uint8_t* in, size_t samples, int16_t* out) const
    {
        switch (layout_.bytesPerSample * 8) {
        case 8:
            // 8-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 127
            // * 256 = 32512.
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t((int(in[i]) - 128) * 256);
            break;
        case 16:
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t(le16(in + 2 * i));
            break;
        case 24:
            // Skips the lowest of the three little-endian bytes; the sample is cut, not rounded.
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t(le16(in + 3 * i + 1));
            break;
        default:
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t(le16(in + 4 * i + 2));
        }
    }

    void convertToFloat(const uint8_t* in, size_t samples, float* out) const
    {
        // Bit width plus 1 for float, so 32-bit integers select 32 and 32-bit floats 33; 64-bit
        // floats give 65 and take the default.
        switch (layout_.bytesPerSample * 8 + (info_.floatingPoint ? 1 : 0)) {
        case 8:
            for (size_t i = 0; i < samples; ++i)
                out[i] = float(int(in[i]) - 128) * (1.0f / 128);
            break;
        case 16:
            for (size_t i = 0; i < samples; ++i)
                out[i] = float(int16_t(le16(in + 2 * i))) * (1.0f / 32768);
            break;
        case 24:
            for (size_t i = 0; i < samples; ++i) {
                // The three bytes go to the top of the word so that the sample's sign bit lands in
                // bit 31: 0x800000 becomes 0x80000000, which scales to -1.0.
                int32_t v = int32_t(
                    uint32_t(in[3 * i]) << 8 | uint32_t(in[3 * i + 1]) << 16 | uint32_t(in[3 * i + 2]) << 24);
                out[i] = float(v) * (1.0f / 2147483648.0f);
            }
            break;
        case 32:
            for (size_t i = 0; i < samples; ++i)
                out[i] = float(int32_t(le32(in + 4 * i))) * (1.0f / 2147483648.0f);
            break;
        case 33:
            for (size_t i = 0; i < samples; ++i) {
                uint32_t bits = le32(in + 4 * i);
                float v;
                std::memcpy(&v, &bits, 4);
                out[i] = finiteSample(v);
            }
            break;
        default: // 64-bit float
            for (size_t i = 0; i < samples; ++i) {
                uint64_t bits = uint64_t(le32(in + 8 * i)) | uint64_t(le32(in + 8 * i + 4)) << 32;
                double v;
                std::memcpy(&v, &bits, 8);
                out[i] = finiteSample(float(v));
            }
        }
    }
};

} // namespace

bool parseWavHeader(ByteSource& bytes, WavLayout* layout, AudioError* error)
{
    uint8_t riff[12];
    if (!bytes.seek(0) || !bytes.readExactly(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return formatError(error, "no RIFF/WAVE header");
    const int64_t fileSize = bytes.size();
    int64_t pos = 12;
    bool haveFormat = false;
    for (int chunk = 0; chunk < kMaxChunks && pos + 8 <= fileSize; ++chunk) {
        uint8_t header[8];
        if (!bytes.seek(pos) || !bytes.readExactly(header, sizeof header))
            return failWith(error, AudioFailure::Read, "cannot read a chunk header");
        uint32_t size = le32(header + 4);
        int64_t body = pos + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // Checked before reading, as fmt below is a fixed array of kMaxFmtSize bytes. body is
            // 64-bit, so adding a 32-bit size cannot wrap.
            if (size > kMaxFmtSize || body + size > fileSize)
                return formatError(error, "bad fmt chunk size");
            uint8_t fmt[kMaxFmtSize];
            if (!bytes.readExactly(fmt, size))
                return failWith(error, AudioFailure::Read, "cannot read the fmt chunk");
            if (!readFormat(fmt, size, layout, error))
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The frame size comes from the fmt chunk, and the walk ends at the data chunk, so fmt
            // has to come first.
            if (!haveFormat)
                return formatError(error, "sample data before the fmt chunk");
            // A size beyond the end (streamed or cut files) is held to what the file has; a
            // size of 0 where samples follow is a streamed file's placeholder, as 0xFFFFFFFF
            // is: the samples run to the end of the file.
            int64_t available
                = std::min<int64_t>(size == 0 ? fileSize - body : int64_t(size), fileSize - body);
            int64_t frameBytes = int64_t(layout->bytesPerSample) * layout->info.channels;
            layout->dataOffset = body;
            // Only whole frames count: 1003 bytes at 4 bytes a frame give 250, and the last 3
            // bytes are ignored. frameBytes is at least 1 because readFormat has accepted the
            // format.
            layout->info.frames = uint64_t(available / frameBytes);
            if (layout->info.frames == 0)
                return failWith(error, AudioFailure::NoAudio, "no samples");
            return true;
        }
        // Chunks start at even offsets, so an odd size has one pad byte after it: a 5-byte body at
        // 20 puts the next header at 26.
        pos = body + int64_t(size) + (size & 1);
    }
    return formatError(error, haveFormat ? "no data chunk" : "no fmt chunk");
}

std::unique_ptr<SampleSource> openWavSource(std::unique_ptr<ByteSource> bytes, AudioError* error)
{
    WavLayout layout;
    // Parsing borrows the bytes while the pointer is still held here; only afterwards does the
    // source take ownership.
    if (!parseWavHeader(*bytes, &layout, error))
        return nullptr;
    auto source = std::make_unique<WavSource>(std::move(bytes), layout);
    if (!source->start(error))
        return nullptr;
    return source;
}

} // namespace audio
