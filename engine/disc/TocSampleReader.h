#pragma once
// Reads the audio samples of a whole Toc as one stream across track boundaries.
#include "engine/disc/Toc.h"
#include "engine/disc/TrackBlockReader.h"

#include <cstdint>

class TocSampleReader
{
public:
    explicit TocSampleReader(const Toc* toc);
    TocSampleReader(const TocSampleReader&) = delete;
    TocSampleReader& operator=(const TocSampleReader&) = delete;
    virtual ~TocSampleReader();

    // 0, or the first track's open result; a Toc without tracks opens and yields nothing.
    int openData();
    void closeData();
    // 0; 1 the track cannot be opened; 10 past the end of the disc; or the seek's result.
    int seekSample(uint64_t sample);
    // Samples delivered, 0 at the end of the disc, -1 on error.
    int64_t readSamples(uint8_t* buffer, int64_t count);

    uint64_t samplePosition() const { return samplePos_; }
    int shortReads() const { return blockReader_.shortReads(); }

private:
    const Toc* toc_;
    TrackBlockReader blockReader_;
    const TocTrackEntry* current_ = nullptr;
    uint64_t samplePos_ = 0;
    bool isOpen_ = false;

    int useEntry(const TocTrackEntry* entry);
};

// Steps through the tracks of a Toc with their start (index 1) and end positions.
class TrackCursor
{
public:
    explicit TrackCursor(const Toc* toc)
        : toc_(toc)
    {
    }
    virtual ~TrackCursor() = default;

    const Track* first(MsfTime* start = nullptr, MsfTime* end = nullptr);
    // Null after the last track.
    const Track* next(MsfTime* start = nullptr, MsfTime* end = nullptr);

private:
    const Toc* toc_;
    const TocTrackEntry* current_ = nullptr;
};
