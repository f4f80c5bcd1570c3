#include "platform/outside/audio/Mp3Reader.h"

#include "platform/outside/audio/Mp3Frames.h"
#include "platform/outside/audio/SampleConvert.h"

#include <algorithm>
#include <cstring>
#include <mpg123.h>
#include <mutex>

namespace audio
{

namespace
{

// The decoder's own delay in a layer III stream, which the gapless tag does not count.
constexpr uint64_t kDecoderDelay = 529;

// The frames of the file are found by our frame reader (so junk between frames is skipped,
// whatever it holds) and fed to libmpg123 one by one; libmpg123 decodes each into exactly
// one frame of samples, a damaged one too. The encoder's delay and padding are cut here by
// the rules libmpg123's gapless mode follows, so an intact file decodes as `mpg123` decodes
// it, and a damaged or cut one still loses its delay (and its padding when its end is there).
class Mp3Source final : public SampleSource
{
public:
    explicit Mp3Source(std::unique_ptr<ByteSource> bytes)
        : bytes_(std::move(bytes))
    {
    }

    ~Mp3Source() override
    {
        if (handle_)
            mpg123_delete(handle_);
    }

    bool open(AudioError* error)
    {
        Mp3FrameReader scan(*bytes_);
        const uint8_t* data;
        size_t size;
        while (scan.next(&data, &size)) { }
        if (scan.readFailed())
            return failWith(error, AudioFailure::Read, "read error: " + bytes_->errorText());
        if (scan.frames() == 0)
            return failWith(error, scan.tag().present ? AudioFailure::NoAudio : AudioFailure::Format,
                scan.tag().present ? "no samples" : "no MPEG audio frames");
        const Mp3Header& format = scan.format();
        const Mp3InfoTag& tag = scan.tag();
        const uint64_t perFrame = uint64_t(format.samples);
        streamFrames_ = scan.frames();
        const uint64_t raw = streamFrames_ * perFrame;
        begin_ = 0;
        end_ = raw;
        if (tag.present && tag.frames > 0) {
            const uint64_t full = tag.frames * perFrame;
            const uint64_t padding = tag.lame ? uint64_t(tag.padding) : 0;
            const uint64_t fullEnd
                = std::min(full, full + kDecoderDelay - std::min(full + kDecoderDelay, padding));
            if (streamFrames_ >= tag.frames) {
                end_ = std::min(fullEnd, raw);
            } else {
                // Frames are missing: the padding is still cut when the stream's end is there.
                const bool endThere = !scan.cutShort() && (tag.bytes == 0 || scan.streamBytes() == tag.bytes);
                end_ = endThere ? raw - std::min(raw, full - fullEnd) : raw;
            }
            begin_ = std::min(end_, (tag.lame ? uint64_t(tag.delay) : 0) + kDecoderDelay);
        }
        if (end_ == begin_)
            return failWith(error, AudioFailure::NoAudio, "no samples");
        info_.format = AudioFormat::Mp3;
        info_.sampleRate = format.sampleRate;
        info_.channels = format.channels;
        info_.channelMask = format.channels == 1 ? 0x4 : 0x3;
        info_.frames = end_ - begin_;
        info_.damagedFrames = scan.junkBytes() > 0;
        info_.cutShort = scan.cutShort() || (scan.junkBytes() == 0 && tag.frames > streamFrames_);
        return true;
    }

    bool hasInt16() const override { return int16_; }
    bool useInt16() override
    {
        if (!handle_)
            int16_ = true;
        return int16_;
    }

    int64_t readFloat(float* out, size_t frames) override
    {
        if (int16_)
            return fail(AudioFailure::Output, "16-bit samples were asked for");
        int64_t n = read(out, frames);
        if (n > 0)
            for (size_t i = 0; i < size_t(n) * size_t(info_.channels); ++i)
                out[i] = finiteSample(out[i]);
        return n;
    }

    int64_t readInt16(int16_t* out, size_t frames) override
    {
        if (!int16_)
            return fail(AudioFailure::Output, "no integer samples");
        return read(out, frames);
    }

private:
    std::unique_ptr<ByteSource> bytes_;
    std::unique_ptr<Mp3FrameReader> frames_;
    mpg123_handle* handle_ = nullptr;
    bool int16_ = false;
    uint64_t streamFrames_ = 0; // audio frames the file held when it was opened
    uint64_t begin_ = 0, end_ = 0; // the samples handed out, in the stream's raw numbering
    uint64_t position_ = 0; // raw number of the next decoded sample
    const unsigned char* decoded_ = nullptr; // of the last decoded frame, not yet handed out
    size_t decodedFrames_ = 0;

    size_t sampleBytes() const { return (int16_ ? sizeof(int16_t) : sizeof(float)) * size_t(info_.channels); }

    bool start()
    {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int status = MPG123_OK;
        handle_ = mpg123_new(nullptr, &status);
        if (!handle_)
            return fail(AudioFailure::Output, mpg123_plain_strerror(status)) >= 0;
        mpg123_param(handle_, MPG123_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(handle_);
        if (mpg123_format(handle_, info_.sampleRate, info_.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                int16_ ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32)
                != MPG123_OK
            || mpg123_open_feed(handle_) != MPG123_OK)
            return fail(AudioFailure::Output, mpg123_strerror(handle_)) >= 0;
        frames_ = std::make_unique<Mp3FrameReader>(*bytes_);
        return true;
    }

    // The next decoded frame into decoded_; false at the end of the stream or on a failure.
    bool decodeFrame()
    {
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            const int status = mpg123_decode_frame(handle_, &number, &audio, &bytes);
            if (bytes > 0) {
                decoded_ = audio;
                decodedFrames_ = bytes / sampleBytes();
                return true;
            }
            if (status == MPG123_NEED_MORE) {
                const uint8_t* frame;
                size_t size;
                if (!frames_->next(&frame, &size)) {
                    if (frames_->readFailed())
                        return fail(AudioFailure::Read, "read error: " + bytes_->errorText()) >= 0;
                    return false;
                }
                if (frames_->frames() > streamFrames_)
                    return fail(AudioFailure::Decode, "the stream is longer than when it was opened") >= 0;
                if (mpg123_feed(handle_, frame, size) != MPG123_OK)
                    return fail(AudioFailure::Decode, mpg123_strerror(handle_)) >= 0;
                continue;
            }
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT && status != MPG123_DONE)
                return fail(AudioFailure::Decode, mpg123_strerror(handle_)) >= 0;
        }
    }

    template <typename Sample> int64_t read(Sample* out, size_t frames)
    {
        if (error_)
            return -1;
        if (!handle_ && !start())
            return -1;
        const size_t channels = size_t(info_.channels);
        size_t done = 0;
        while (done < frames && position_ < end_) {
            if (decodedFrames_ == 0) {
                if (!decodeFrame()) {
                    if (error_)
                        return -1;
                    return fail(AudioFailure::Decode, "the stream ends early");
                }
            }
            // Skip what lies before the first sample handed out.
            if (position_ < begin_) {
                const size_t skip = size_t(std::min<uint64_t>(decodedFrames_, begin_ - position_));
                decoded_ += skip * sampleBytes();
                decodedFrames_ -= skip;
                position_ += skip;
                continue;
            }
            const size_t take
                = size_t(std::min<uint64_t>({ decodedFrames_, frames - done, end_ - position_ }));
            std::memcpy(out + done * channels, decoded_, take * sampleBytes());
            decoded_ += take * sampleBytes();
            decodedFrames_ -= take;
            position_ += take;
            done += take;
        }
        return int64_t(done);
    }
};

} // namespace

std::unique_ptr<SampleSource> openMp3Source(std::unique_ptr<ByteSource> bytes, AudioError* error)
{
    auto source = std::make_unique<Mp3Source>(std::move(bytes));
    if (!source->open(error))
        return nullptr;
    return source;
}

} // namespace audio
