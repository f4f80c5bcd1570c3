/*
 * Hands the growing raw files of the tracks from their decoders to the write that reads them.
 * Decoders publish how many bytes of a track are finished, which wakes the reads waiting in
 * readable(); a source then reads up to that count through its own handle on the file. One mutex
 * guards the published counts, the stop flags and the sources' cancel flags, and one condition
 * variable signals their changes. A stop is permanent and is shared by the sources of all tracks.
 */
#include "writer/tracks/TrackFeed.h"

#include "platform/outside/LocalFiles.h"

#include <algorithm>

namespace writer
{

// One track's file as the write reads it, from its start to its padded end.
class TrackFeedSource : public BlockSource
{
public:
    TrackFeedSource(std::shared_ptr<TrackFeed> feed, size_t index)
        : feed_(std::move(feed))
        , index_(index)
        , track_(feed_->tracks()[index])
    {
    }

    int64_t read(uint8_t* buffer, uint64_t bytes) override
    {
        if (failed_)
            return -1;
        // A frame is 4 bytes, so a track of 176400 frames ends at byte 705600. This is tested
        // before waiting, because no count above the end would ever be published.
        if (done_ == track_.frames * 4)
            return 0;
        const int64_t readable = feed_->readable(index_, done_, cancelled_);
        // Nothing is recorded here: the feed has stopped already, or only this source was
        // cancelled.
        if (readable < 0)
            return fail(nullptr);
        std::string error;
        if (!input_ && !(input_ = outside::LocalFileInput::open(track_.rawPath, &error)))
            return fail(&error);
        // A read may return less than asked: with 1000 bytes published, 600 done and 4096 asked,
        // it gives 400.
        const size_t want = size_t(std::min<uint64_t>(bytes, uint64_t(readable) - done_));
        const int64_t got = input_->read(buffer, want);
        if (got != int64_t(want)) {
            error = track_.rawPath + ": the decoded audio could not be read back";
            return fail(&error);
        }
        done_ += want;
        return int64_t(want);
    }

    void cancel() override
    {
        // Without the lock, a reader that has just tested the flag but does not sleep yet would
        // miss the wake-up and wait on.
        std::lock_guard<std::mutex> lock(feed_->mutex_);
        cancelled_ = true;
        feed_->changed_.notify_all();
    }

    std::string name() const override { return track_.rawPath; }

private:
    // Ends this read and every later one; a file that cannot be read back stops the feed.
    int64_t fail(const std::string* error)
    {
        failed_ = true;
        if (error) {
            const PrepareFailure failure { PrepareFailure::Reading, track_.rawPath, *error };
            feed_->stop(&failure);
        }
        return -1;
    }

    std::shared_ptr<TrackFeed> feed_;
    size_t index_;
    PreparedTrack track_;
    std::unique_ptr<outside::LocalFileInput> input_;
    uint64_t done_ = 0;
    bool failed_ = false;
    bool cancelled_ = false; // guarded by the feed's mutex
};

TrackFeed::TrackFeed(std::vector<PreparedTrack> tracks)
    : tracks_(std::move(tracks))
    , published_(tracks_.size(), 0)
{
}

void TrackFeed::publish(size_t index, uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is the track's total so far, not an increase.
    published_[index] = bytes;
    if (waiting_)
        changed_.notify_all();
}

void TrackFeed::stop(const PrepareFailure* failure)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure && !failed_) {
        failed_ = true;
        failure_ = *failure;
    }
    if (!failure)
        cancelled_ = true;
    changed_.notify_all();
}

bool TrackFeed::stopped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_ || cancelled_;
}

bool TrackFeed::failed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

PrepareFailure TrackFeed::failure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

std::shared_ptr<BlockSource> TrackFeed::source(const std::shared_ptr<TrackFeed>& feed, size_t index)
{
    return std::make_shared<TrackFeedSource>(feed, index);
}

int64_t TrackFeed::readable(size_t index, uint64_t at, const bool& cancelled)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    // The condition variable serves all tracks, so a reader also wakes for other tracks' bytes and
    // must test its own count again.
    changed_.wait(lock, [&] { return published_[index] > at || failed_ || cancelled_ || cancelled; });
    --waiting_;
    // A stop wins over bytes that are already published.
    if (failed_ || cancelled_ || cancelled)
        return -1;
    return int64_t(published_[index]);
}

} // namespace writer
