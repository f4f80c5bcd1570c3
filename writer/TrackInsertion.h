#pragma once
// Tracks inserted into a copy of the control's track list, so that the files' opening (an MP3
// is read whole for its exact length) can leave the window's thread: the copy is edited on any
// thread, then put in place of the list (CdWriterControl::InsertTracks). Each refusal says why
// as far as it is known: the decoder's hint on a misnamed file, or what the path is when it
// cannot be opened (a folder, a special file, no permission, a broken link).
#include "writer/tracks/TrackList.h"

#include <string>

namespace audio
{
struct AudioError;
}

namespace writer
{

// What is wrong with `path` for reading it as a file: "it is a folder", "it is a special file: a
// pipe, a device or a socket", "the link is broken", "the links loop", or the system's reason it
// cannot be opened ("permission denied"); empty for a file that opens, or nothing there.
std::string localPathTrouble(const std::string& path);
// Why `path` was refused as a track, for the person who chose it: the decoder's hint ("the file
// is an MP3"), else what the path is when it could not be opened (localPathTrouble); empty when
// nothing more is known.
std::string trackRefusalReason(const std::string& path, const audio::AudioError& why);

class TrackInsertion
{
public:
    enum class Result {
        Inserted,
        Full, // the list holds as many tracks as a disc can
        Missing, // nothing there (`why` tells a broken link or links that loop)
        Refused, // no track the list takes (`why` as trackRefusalReason says)
    };

    explicit TrackInsertion(TrackList list)
        : list_(std::move(list))
    {
    }
    int count() const { return list_.count(); }
    // Opens `path` and inserts it at `position` (1-based); `why` gets the reason of a refusal.
    Result insert(const std::string& path, int position, std::string* why);
    TrackList take() { return std::move(list_); }

private:
    TrackList list_;
};

} // namespace writer
