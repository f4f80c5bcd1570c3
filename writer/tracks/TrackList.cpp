/*
 * Keeps the tracks in disc order and computes their lengths as they will be written. A file is
 * opened by the decoder when it is inserted, and what is learned then is stored in its Track; the
 * sums and listings later work from those values alone.
 */
#include "writer/tracks/TrackList.h"

#include "platform/outside/audio/AudioDecoder.h"

#include <algorithm>

namespace writer
{

uint64_t Track::paddedFrames() const
{
    // Rounds up to whole sectors: 176401 frames become 301 sectors, or 176988 frames. The minimum
    // of 176400 frames is exactly 300 sectors, so the larger of the two is still whole.
    uint64_t whole = (frames + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
    return std::max(whole, kMinTrackFrames);
}

bool TrackList::insert(const std::string& path, int position, audio::AudioError* error)
{
    // Position count() + 1 appends. This return leaves `error` untouched.
    if (position < 1 || position > count() + 1 || count() >= kMaxTracks)
        return false;
    audio::AudioError why;
    auto decoder = audio::AudioDecoder::openFile(path, audio::kCdSampleRate, &why);
    if (!decoder) {
        if (error)
            *error = why;
        return false;
    }
    Track track;
    track.path = path;
    track.format = decoder->source().format;
    track.frames = decoder->outputFrames();
    track.fileSize = decoder->sourceBytes();
    track.stamp = decoder->openedStamp();
    track.damage = (decoder->source().damagedFrames ? kTrackDamagedFrames : 0)
        | (decoder->source().cutShort ? kTrackCutShort : 0);
    tracks_.insert(tracks_.begin() + (position - 1), std::move(track));
    return true;
}

bool TrackList::remove(int position)
{
    if (position < 1 || position > count())
        return false;
    tracks_.erase(tracks_.begin() + (position - 1));
    return true;
}

uint64_t TrackList::totalSectors() const
{
    uint64_t total = 0;
    for (const Track& t : tracks_)
        total += t.sectors();
    return total;
}

std::vector<TrackListing> TrackList::listing() const
{
    std::vector<TrackListing> list;
    uint64_t start = 0;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Track& t = tracks_[i];
        // Starts are running sums: after a first track of 300 sectors the second starts at 300.
        list.push_back({ t.path, t.fileSize, t.sectors(), start, int(i + 1) });
        start += t.sectors();
    }
    return list;
}

} // namespace writer
