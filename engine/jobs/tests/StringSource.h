#pragma once
// Track data streamed from memory, in chunks of at most `chunk` bytes, with the ways a real
// source goes wrong: a failure after some bytes, or a stall at its end until it is cancelled.
#include "engine/disc/BlockSource.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

namespace jobs_test
{

class StringSource : public BlockSource
{
public:
    enum AtEnd { End, Stall };

    explicit StringSource(std::string data, std::string name = "memory", AtEnd atEnd = End)
        : data_(std::move(data))
        , name_(std::move(name))
        , atEnd_(atEnd)
    {
    }

    // Reads fail once `bytes` have been delivered.
    void failAfter(size_t bytes) { failAfter_ = bytes; }

    int64_t read(uint8_t* buffer, uint64_t bytes) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cancelled_ || position_ >= failAfter_)
            return -1;
        if (position_ == data_.size()) {
            if (atEnd_ == End)
                return 0;
            changed_.wait(lock, [this] { return cancelled_; });
            return -1;
        }
        const size_t n
            = std::min({ size_t(bytes), data_.size() - position_, failAfter_ - position_, kChunk });
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return int64_t(n);
    }

    void cancel() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

    std::string name() const override { return name_; }

    bool cancelled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_;
    }

private:
    static constexpr size_t kChunk = 10000; // not a block multiple: the reader must gather

    std::string data_;
    std::string name_;
    AtEnd atEnd_;
    size_t failAfter_ = size_t(-1);
    size_t position_ = 0;
    bool cancelled_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace jobs_test
