/*
 * Decodes audio tracks to padded, big-endian raw files in a temporary folder, on several threads,
 * while a reader may already take the finished pieces. start() makes the folder, checks the
 * sources, lists the output files, creates the shared feed and launches the decoders. Each decoder
 * claims the next track and publishes how many bytes of its raw file may be read. A failure or a
 * cancel stops the feed, which the decoders check between pieces. wait() joins them and tells the
 * result; run() does both.
 */
#include "writer/tracks/AudioPreparation.h"

#include "writer/layout/LocalSource.h"

#include "platform/outside/LocalFiles.h"
#include "platform/outside/audio/AudioDecoder.h"
#include "platform/outside/audio/ByteSource.h"

#include <algorithm>
#include <cstdio>

namespace writer
{

namespace
{

// Decoded and written in pieces of this many frames; each piece may be read once written.
constexpr size_t kChunkFrames = 32 * kFramesPerSector;

// Failures other than opening and reading, such as an unknown format, count as decoding failures.
PrepareFailure::Kind kindOf(audio::AudioFailure failure)
{
    switch (failure) {
    case audio::AudioFailure::Open:
        return PrepareFailure::Opening;
    case audio::AudioFailure::Read:
        return PrepareFailure::Reading;
    default:
        return PrepareFailure::Decoding;
    }
}

} // namespace

AudioPreparation::AudioPreparation(std::vector<Track> tracks, std::string tempParent)
    : tracks_(std::move(tracks))
    , tempParent_(std::move(tempParent))
{
}

// The threads use this object's members, and destroying a thread that was not joined ends the
// program. The flag goes first to keep the wait short.
AudioPreparation::~AudioPreparation()
{
    cancel();
    wait();
}

int AudioPreparation::defaultDecoders()
{
    // One core is left for other work, within 2 to 4 threads. hardware_concurrency() may return 0,
    // which gives -1 and so 2; 4 cores give 3.
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 2, 4);
}

std::string AudioPreparation::folder() const
{
    return folder_ ? folder_->path() : std::string();
}

// Returns false so that a decoder can report and leave in one statement. Before the feed exists
// the failure is kept here; after that the feed holds it, where the other threads see it.
bool AudioPreparation::fail(PrepareFailure::Kind kind, std::string file, std::string message)
{
    const PrepareFailure failure { kind, std::move(file), std::move(message) };
    if (feed_)
        feed_->stop(&failure);
    else {
        startFailed_ = true;
        startFailure_ = failure;
    }
    return false;
}

PrepareFailure AudioPreparation::failure() const
{
    return feed_ ? feed_->failure() : startFailure_;
}

bool AudioPreparation::failed() const
{
    return feed_ ? feed_->failed() : startFailed_;
}

std::shared_ptr<BlockSource> AudioPreparation::source(size_t index) const
{
    return TrackFeed::source(feed_, index);
}

// Done means that the decoders are running, not that the tracks are ready; wait() tells that.
PrepareResult AudioPreparation::start(int decoders)
{
    std::string error;
    folder_ = outside::PrivateFolder::create("cdwriter-", &error, tempParent_);
    if (!folder_) {
        fail(PrepareFailure::Writing, tempParent_, error);
        return PrepareResult::Failed;
    }
    // Every file must still be the one added before the write begins.
    for (const Track& track : tracks_) {
        // All sources are opened before any decoding, so a missing last track is found at once and
        // not after the others are decoded.
        audio::AudioError openError;
        std::unique_ptr<audio::ByteSource> bytes = audio::openFileBytes(track.path, &openError);
        if (!bytes) {
            fail(kindOf(openError.kind), track.path, openError.message);
            return PrepareResult::Failed;
        }
        audio::FileStamp opened;
        if (!bytes->openedStamp(&opened) || contentChanged(track.stamp, opened)) {
            fail(PrepareFailure::Reading, track.path, changedAfterAddedText(track.path));
            return PrepareResult::Failed;
        }
    }
    // The list is complete before the threads start and does not grow afterwards, so they index it
    // without a lock. Index 0 becomes track01.raw.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "track%02zu.raw", i + 1);
        prepared_.push_back({ folder_->path() + name, tracks_[i].paddedFrames() });
    }
    if (cancelled_.load())
        return PrepareResult::Cancelled;
    feed_ = std::make_shared<TrackFeed>(prepared_);
    // No more threads than tracks: 4 decoders for 3 tracks give 3. The inner max keeps the range
    // valid for an empty list.
    const int count = std::clamp(decoders, 1, std::max(1, int(tracks_.size())));
    for (int i = 0; i < count; ++i)
        decoders_.emplace_back([this] { decode(); });
    // A cancel between the check above and the feed is kept by the decoders' own check.
    if (cancelled_.load())
        feed_->stop(nullptr);
    return PrepareResult::Done;
}

void AudioPreparation::cancel()
{
    cancelled_.store(true);
    // The feed is made on the thread that starts; its decoders see the flag between pieces.
}

PrepareResult AudioPreparation::wait()
{
    for (std::thread& decoder : decoders_)
        decoder.join();
    // Makes a second call harmless, such as the destructor's after run().
    decoders_.clear();
    // Checked before the flag, so a failure is reported even if a cancel came too.
    if (failed())
        return PrepareResult::Failed;
    if (cancelled_.load() || !feed_)
        return PrepareResult::Cancelled;
    return PrepareResult::Done;
}

PrepareResult AudioPreparation::run()
{
    const PrepareResult started = start();
    return started == PrepareResult::Done ? wait() : started;
}

void AudioPreparation::decode()
{
    // The atomic counter hands each index to one thread. A false result ends this thread.
    for (size_t index; (index = next_.fetch_add(1)) < tracks_.size();)
        if (!prepare(tracks_[index], index))
            return;
}

bool AudioPreparation::prepare(const Track& track, size_t index)
{
    if (cancelled_.load() || feed_->stopped()) {
        feed_->stop(nullptr);
        return false;
    }
    audio::AudioError error;
    auto decoder = audio::AudioDecoder::openFile(track.path, audio::kCdSampleRate, &error);
    if (!decoder)
        return fail(kindOf(error.kind), track.path, error.message);
    // The file must still be the one added, from its first byte to its last.
    if (contentChanged(track.stamp, decoder->openedStamp()) || decoder->outputFrames() != track.frames)
        return fail(PrepareFailure::Reading, track.path, changedAfterAddedText(track.path));

    const std::string& rawPath = prepared_[index].rawPath;
    std::string reason;
    auto out = outside::LocalFileOutput::createNew(rawPath, 0600, &reason);
    if (!out)
        return fail(PrepareFailure::Writing, rawPath, reason);

    std::vector<int16_t> samples(2 * kChunkFrames);
    const uint64_t padded = track.paddedFrames();
    uint64_t written = 0;
    while (written < padded) {
        if (cancelled_.load() || feed_->stopped()) {
            feed_->stop(nullptr);
            return false;
        }
        // Example: 198450 frames are padded to 198744. Ten pieces of 18816 leave 10584, of which
        // 10290 are audio and 294 silence. The inner min keeps the subtraction from wrapping once
        // the audio is used up.
        size_t want = size_t(std::min<uint64_t>(kChunkFrames, padded - written));
        // The audio, then silence after its end.
        size_t audio = size_t(std::min<uint64_t>(want, track.frames - std::min(written, track.frames)));
        // A read may deliver fewer frames than asked for, so it repeats until the piece is full.
        for (size_t got = 0; got < audio;) {
            int64_t n = decoder->read(samples.data() + 2 * got, audio - got);
            if (n < 0)
                return fail(kindOf(decoder->error().kind), track.path, decoder->error().message);
            // An early end is a failure, not a reason to pad with more silence.
            if (n == 0)
                return fail(PrepareFailure::Decoding, track.path, track.path + ": the audio ends early");
            got += size_t(n);
        }
        // The buffer is reused, so without this the samples of the previous piece would be written
        // as padding.
        std::fill(samples.begin() + 2 * ptrdiff_t(audio), samples.begin() + 2 * ptrdiff_t(want), int16_t(0));
        for (size_t i = 0; i < 2 * want; ++i) {
            // Swaps the two bytes of a sample: 0x03E8 becomes 0xE803.
            auto v = uint16_t(samples[i]);
            samples[i] = int16_t(uint16_t(v << 8 | v >> 8));
        }
        if (!out->write(samples.data(), 4 * want))
            return fail(PrepareFailure::Writing, rawPath, out->error());
        written += want;
        // The last piece waits for the check behind the last sample.
        if (written < padded)
            feed_->publish(index, 4 * written);
    }
    std::string changed;
    // The source check and finish() both come before the last publish, so a reader cannot get the
    // whole track if either fails.
    if (!decoder->sameFileAsOpened(&changed))
        return fail(PrepareFailure::Reading, track.path, changed);
    if (!out->finish())
        return fail(PrepareFailure::Writing, rawPath, out->error());
    feed_->publish(index, 4 * padded);
    return true;
}

} // namespace writer
