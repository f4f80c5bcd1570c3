#pragma once
// The tracks of an audio write decoded into private temporary files: raw CD audio (44.1 kHz,
// stereo, 16-bit big-endian, the engine's byte order for raw audio files), padded with silence
// to whole sectors and to at least 4 seconds. Several decoders run at once, each taking the
// next track of the list, and the write reads each track while it is decoded (`TrackFeed.h`).
// The files live in a folder only the user can enter, removed with them when the preparation
// object goes, however the write ended.
#include "writer/tracks/TrackFeed.h"
#include "writer/tracks/TrackList.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace outside
{
class PrivateFolder;
}

namespace writer
{

enum class PrepareResult { Done, Cancelled, Failed };

class AudioPreparation
{
public:
    // `tempParent`: where the private folder goes; empty for the temporary folder.
    explicit AudioPreparation(std::vector<Track> tracks, std::string tempParent = {});
    // Stops the decoders and waits for them.
    ~AudioPreparation();
    AudioPreparation(const AudioPreparation&) = delete;
    AudioPreparation& operator=(const AudioPreparation&) = delete;

    // How many decoders run at once on this machine: the cores but one, at least two, at most four.
    static int defaultDecoders();

    // Makes the private folder and checks that every track's file is still the one added (before
    // anything is decoded, so a write never starts on a file gone or changed), then starts the
    // decoders on threads of their own. Done once they run; Cancelled after cancel(); Failed
    // with failure().
    PrepareResult start(int decoders = defaultDecoders());
    // Stops the decoders; reads of the sources fail from here on.
    void cancel();
    // After start(): waits for every decoder; how the decoding ended.
    PrepareResult wait();
    // start() and wait().
    PrepareResult run();

    // After start(): every track's file and padded length.
    const std::vector<PreparedTrack>& prepared() const { return prepared_; }
    // After start(): track `index` as the write reads it while it is decoded. The end of a track
    // is read only once its file was found unchanged behind its last sample.
    std::shared_ptr<BlockSource> source(size_t index) const;
    // Why the preparation failed: the first failure, also one met by a source.
    PrepareFailure failure() const;
    bool failed() const;
    // The private folder, with a trailing '/' (empty before start()).
    std::string folder() const;

private:
    void decode();
    bool prepare(const Track& track, size_t index);
    bool fail(PrepareFailure::Kind kind, std::string file, std::string message);

    std::vector<Track> tracks_;
    std::string tempParent_;
    std::unique_ptr<outside::PrivateFolder> folder_;
    std::vector<PreparedTrack> prepared_;
    bool startFailed_ = false;
    PrepareFailure startFailure_;
    std::shared_ptr<TrackFeed> feed_;
    std::atomic<bool> cancelled_ { false };
    std::atomic<size_t> next_ { 0 };
    std::vector<std::thread> decoders_;
};

} // namespace writer
