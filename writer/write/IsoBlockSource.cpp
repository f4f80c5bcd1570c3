/*
 * Adapts a stream that delivers whole blocks to reads of any byte length. Bytes left over from a
 * block are kept in partial_ and served first on the next read.
 */
#include "writer/write/IsoBlockSource.h"

#include <algorithm>
#include <cstring>

namespace writer
{

IsoBlockSource::IsoBlockSource(std::unique_ptr<IsoImageStream> stream)
    : stream_(std::move(stream))
{
}

int64_t IsoBlockSource::read(uint8_t* buffer, uint64_t bytes)
{
    uint64_t done = 0;
    while (done < bytes) {
        if (partialUsed_ < kIsoBlockSize) {
            const uint64_t n = std::min<uint64_t>(bytes - done, kIsoBlockSize - partialUsed_);
            std::memcpy(buffer + done, partial_ + partialUsed_, n);
            partialUsed_ += uint32_t(n);
            done += n;
            continue;
        }
        const uint64_t whole = (bytes - done) / kIsoBlockSize;
        // Whole blocks go straight into the caller's buffer. A request for two and a half blocks
        // reads two that way and the third into partial_, where half of it stays.
        int64_t got = whole ? stream_->read(buffer + done, uint32_t(std::min<uint64_t>(whole, 1u << 20)))
                            : stream_->read(partial_, 1);
        if (got < 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Copied under the lock, so that failure() can be called from another thread.
            failure_ = stream_->failure();
            return -1;
        }
        // At the end of the image the bytes gathered so far are returned, or 0.
        if (got == 0)
            break;
        if (whole)
            done += uint64_t(got) * kIsoBlockSize;
        else
            partialUsed_ = 0;
    }
    return int64_t(done);
}

IsoFailure IsoBlockSource::failure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

} // namespace writer
