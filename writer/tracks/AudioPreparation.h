#pragma once
// The tracks of an audio write decoded into private temporary files: raw CD audio (44.1 kHz,
// stereo, 16-bit big-endian, the engine's byte order for raw audio files), padded with silence
// to whole sectors and to at least 4 seconds. The files live in a folder only the user can
// enter, removed with them when the preparation object goes, however the write ended.
#include "writer/tracks/TrackList.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace outside
{
class PrivateFolder;
}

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

enum class PrepareResult { Done, Cancelled, Failed };

class AudioPreparation
{
public:
    // `tempParent`: where the private folder goes; empty for the temporary folder.
    explicit AudioPreparation(std::vector<Track> tracks, std::string tempParent = {});
    ~AudioPreparation();

    // Decodes every track on the calling thread; `cancel` is read between blocks.
    PrepareResult run(const std::atomic<bool>& cancel);
    const std::vector<PreparedTrack>& prepared() const { return prepared_; }
    const PrepareFailure& failure() const { return failure_; }
    // The private folder, with a trailing '/' (empty before run()).
    std::string folder() const;

private:
    PrepareResult prepare(const Track& track, size_t index, const std::atomic<bool>& cancel);
    PrepareResult fail(PrepareFailure::Kind kind, std::string file, std::string message);

    std::vector<Track> tracks_;
    std::string tempParent_;
    std::unique_ptr<outside::PrivateFolder> folder_;
    std::vector<PreparedTrack> prepared_;
    PrepareFailure failure_;
};

} // namespace writer
