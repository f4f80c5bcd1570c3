#pragma once
// Sequential reading of one track data piece: file offsets, WAVE headers, sample byte order,
// silence, short files and streamed sources. Counts are in the piece's units (4-byte samples
// or bytes).
#include "engine/disc/DiscFile.h"
#include "engine/disc/TrackData.h"

#include <cstdint>

class TrackDataReader
{
public:
    explicit TrackDataReader(const TrackData* piece = nullptr);
    TrackDataReader(const TrackDataReader&) = delete;
    TrackDataReader& operator=(const TrackDataReader&) = delete;
    virtual ~TrackDataReader();

    // Closes when open, then takes the piece (not owned).
    void setPiece(const TrackData* piece);
    const TrackData* piece() const { return piece_; }

    // Why the last open or read failed.
    enum Failure { FAILURE_NONE, FAILURE_OPEN, FAILURE_READ, FAILURE_SHORT };

    // 0; 1 the file cannot be opened (or is no usable WAVE file); 2 its start cannot be reached.
    int openData();
    int closeData();
    bool isOpen() const { return isOpen_; }
    // Number read, 0 at the end of the piece, -1 on failure (readPos unchanged).
    int64_t readData(void* buffer, int64_t count);
    // 0, or 10 when the position is out of range or cannot be reached.
    int seekSample(uint64_t position);
    uint64_t remaining() const;
    Failure failure() const { return failure_; }

    // Audio reads that the file could not satisfy and that were padded with zeros, counted
    // since construction: the disc writer's reader thread cannot report them itself.
    int shortReads() const { return shortReads_; }
    uint64_t paddedSamples() const { return paddedSamples_; }

private:
    const TrackData* piece_ = nullptr;
    bool isOpen_ = false;
    DiscFile file_;
    uint64_t readPos_ = 0;
    uint64_t headerLength_ = 0;
    bool shortReadWarned_ = false;
    int shortReads_ = 0;
    uint64_t paddedSamples_ = 0;
    Failure failure_ = FAILURE_NONE;

    int setOpen();
    int openFailed(int result);
    // Fills `bytes` from the piece's source; false (logged) when it fails or ends first.
    bool readSource(uint8_t* buffer, uint64_t bytes);
};
