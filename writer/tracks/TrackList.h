#pragma once
// The audio track list: MP3 and WAVE files by 1-based position, each probed when it is inserted
// for its exact length at 44.1 kHz. On the disc every track fills whole sectors and lasts at
// least 4 seconds (shorter ones are padded with silence); lengths are counted that way here.
#include "platform/outside/audio/AudioTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer
{

constexpr int kMaxTracks = 99;
constexpr uint64_t kFramesPerSector = 588; // stereo sample frames in one 1/75 s sector
constexpr uint64_t kMinTrackFrames = 4 * 44100;

// What is wrong with an MP3 that still decodes (TrackDamage bits).
constexpr long kTrackDamagedFrames = 1;
constexpr long kTrackCutShort = 2;

struct Track {
    std::string path;
    audio::AudioFormat format = audio::AudioFormat::Wav;
    uint64_t frames = 0; // exact length at 44.1 kHz
    uint64_t fileSize = 0;
    // The file as it was added: its reading must find the same file.
    audio::FileStamp stamp;
    long damage = 0; // kTrackDamagedFrames, kTrackCutShort

    // The length written: whole sectors, at least 4 seconds.
    uint64_t paddedFrames() const;
    // The same in sectors (1/75 s).
    uint64_t sectors() const { return paddedFrames() / kFramesPerSector; }
};

// One track as ListTracks reports it.
struct TrackListing {
    std::string path;
    uint64_t fileSize = 0;
    uint64_t sectors = 0; // length in 1/75 s
    uint64_t startSector = 0; // from the start of the first track
    int index = 0; // 1-based position
};

class TrackList
{
public:
    // `position` from 1 to count() + 1. False for a position out of range, a 100th track, or a
    // file that is no regular MP3 or WAVE file holding audio (then `error` says why).
    bool insert(const std::string& path, int position, audio::AudioError* error = nullptr);
    bool remove(int position);
    int count() const { return int(tracks_.size()); }
    // The whole list's length in 1/75 s.
    uint64_t totalSectors() const;
    std::vector<TrackListing> listing() const;
    const std::vector<Track>& tracks() const { return tracks_; }

private:
    std::vector<Track> tracks_;
};

} // namespace writer
