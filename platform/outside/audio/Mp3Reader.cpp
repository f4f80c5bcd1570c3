#include "platform/outside/audio/Mp3Reader.h"

#include "platform/outside/audio/SampleConvert.h"

#include <cstdio>
#include <mpg123.h>
#include <mutex>
#include <sys/types.h>

namespace audio
{

namespace
{

class Mp3Source final : public SampleSource
{
public:
    explicit Mp3Source(std::unique_ptr<ByteSource> bytes)
        : bytes_(std::move(bytes))
    {
    }

    ~Mp3Source() override
    {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    bool open(AudioError* error)
    {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int status = MPG123_OK;
        handle_ = mpg123_new(nullptr, &status);
        if (!handle_)
            return failWith(error, AudioFailure::Output, mpg123_plain_strerror(status));
        mpg123_param(handle_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_replace_reader_handle(handle_, readBytes, seekBytes, nullptr) != MPG123_OK
            || mpg123_open_handle(handle_, this) != MPG123_OK)
            return failWith(error, AudioFailure::Format, mpg123_strerror(handle_));
        // A full scan gives the exact length; a read error met on the way is a read failure.
        if (mpg123_scan(handle_) != MPG123_OK || readFailed_)
            return scanFailure(error);
        long rate = 0;
        int channels = 0;
        int got = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &got) != MPG123_OK || readFailed_)
            return scanFailure(error);
        off_t length = mpg123_length(handle_);
        if (length <= 0)
            return failWith(error, AudioFailure::NoAudio, "no samples");
        if (mpg123_seek(handle_, 0, SEEK_SET) != 0)
            return scanFailure(error);
        info_.format = AudioFormat::Mp3;
        info_.sampleRate = int(rate);
        info_.channels = channels;
        info_.channelMask = channels == 1 ? 0x4 : 0x3;
        info_.frames = uint64_t(length);
        return true;
    }

    int64_t readFloat(float* out, size_t frames) override
    {
        if (error_)
            return -1;
        if (frames == 0)
            return 0;
        const size_t frameBytes = sizeof(float) * size_t(info_.channels);
        for (;;) {
            size_t got = 0;
            int status
                = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out), frames * frameBytes, &got);
            if (readFailed_)
                return fail(AudioFailure::Read, "read error: " + bytes_->errorText());
            const uint64_t decoded = got / frameBytes;
            if (decoded > 0) {
                done_ += decoded;
                if (done_ > info_.frames)
                    return fail(AudioFailure::Decode, "the stream is longer than when it was opened");
                for (size_t i = 0; i < decoded * size_t(info_.channels); ++i)
                    out[i] = finiteSample(out[i]);
                return int64_t(decoded);
            }
            if (status == MPG123_DONE) {
                if (done_ != info_.frames)
                    return fail(AudioFailure::Decode, "the stream ends early");
                return 0;
            }
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
                return fail(AudioFailure::Decode, mpg123_strerror(handle_));
        }
    }

private:
    std::unique_ptr<ByteSource> bytes_;
    mpg123_handle* handle_ = nullptr;
    uint64_t done_ = 0;
    bool readFailed_ = false;

    bool scanFailure(AudioError* error)
    {
        if (readFailed_)
            return failWith(error, AudioFailure::Read, "read error: " + bytes_->errorText());
        return failWith(
            error, AudioFailure::Format, std::string("no MPEG audio: ") + mpg123_strerror(handle_));
    }

    static ssize_t readBytes(void* handle, void* buffer, size_t count)
    {
        auto* self = static_cast<Mp3Source*>(handle);
        int64_t got = self->bytes_->read(buffer, count);
        if (got < 0) {
            self->readFailed_ = true;
            return -1;
        }
        return ssize_t(got);
    }

    static off_t seekBytes(void* handle, off_t offset, int whence)
    {
        auto* self = static_cast<Mp3Source*>(handle);
        int64_t base = whence == SEEK_SET ? 0
            : whence == SEEK_CUR          ? self->bytes_->tell()
                                          : self->bytes_->size();
        if (!self->bytes_->seek(base + offset))
            return -1;
        return off_t(self->bytes_->tell());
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
