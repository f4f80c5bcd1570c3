#pragma once
// Tracks handed from their decoders to the write while they are decoded: each track's raw file
// grows in the private folder, and the write reads it through a source of its own that waits
// for the bytes its decoder has finished. A failure of any track, or a cancel, ends every read.
#include "engine/disc/BlockSource.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace writer
{

struct PreparedTrack {
    std::string rawPath;
    uint64_t frames = 0; // padded length
};

// What stopped a preparation, as the control's FileError reports it; a file that is no longer
// the one added (its content may have changed, `LocalSource.h`, or another file is under its name) is a
// Reading failure.
struct PrepareFailure {
    enum Kind { Opening = 0, Reading = 1, Writing = 2, Decoding = 4 };
    Kind kind = Decoding;
    std::string file;
    std::string message;
};

class TrackFeed
{
public:
    explicit TrackFeed(std::vector<PreparedTrack> tracks);

    const std::vector<PreparedTrack>& tracks() const { return tracks_; }

    // The decoders' side: the first `bytes` of track `index`'s file are written and may be read.
    void publish(size_t index, uint64_t bytes);
    // Decoding stops for every track: for a failure (the first one is kept), or cancelled (null).
    void stop(const PrepareFailure* failure);
    bool stopped() const;
    bool failed() const;
    PrepareFailure failure() const;

    // The write's side: track `index` read once from its start. A read waits for its decoder.
    static std::shared_ptr<BlockSource> source(const std::shared_ptr<TrackFeed>& feed, size_t index);

private:
    friend class TrackFeedSource;
    // Waits until more than `at` bytes of track `index` may be read: how many, or -1 once the
    // feed stopped or `cancelled` is set.
    int64_t readable(size_t index, uint64_t at, const bool& cancelled);

    const std::vector<PreparedTrack> tracks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint64_t> published_;
    int waiting_ = 0;
    bool cancelled_ = false;
    bool failed_ = false;
    PrepareFailure failure_;
};

} // namespace writer
