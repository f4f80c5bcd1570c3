#pragma once
// Turns the data pieces of one track into the blocks a recorder receives: audio unchanged,
// data sectors as full scrambled 2352-byte sectors (encoding mode 0) or as cooked user data
// (encoding mode 1), each followed by its sub-channel bytes when the data carries them.
// Also reads a track sample by sample.
#include "engine/disc/Track.h"
#include "engine/disc/TrackDataReader.h"
#include "engine/encode/SectorEncoder.h"

#include <cstdint>

class TrackBlockReader
{
public:
    // Largest block readBlock stores: a raw sector and its sub-channel bytes.
    static constexpr int kMaxBlockLength = 2352 + 96;

    explicit TrackBlockReader(const Track* track = nullptr);
    TrackBlockReader(const TrackBlockReader&) = delete;
    TrackBlockReader& operator=(const TrackBlockReader&) = delete;
    virtual ~TrackBlockReader();

    // Closes when open and takes the track (not owned).
    void setTrack(const Track* track);
    const Track* track() const { return track_; }

    // 0, 1 no track or a file cannot be opened, 2 a start offset cannot be reached.
    int openData();
    void closeData();
    bool isOpen() const { return isOpen_; }

    // Up to `count` consecutive blocks from absolute address `address` (LBA + 150) on:
    // the blocks delivered, 0 when the track is exhausted, -1 after a failed block.
    int readData(int encodingMode, int subChanEncodingMode, int32_t address, uint8_t* buffer, int count);
    // One block: bytes stored (block length + sub-channel length), 0 on failure.
    int readBlock(int encodingMode, int subChanEncodingMode, int32_t address, uint8_t* buffer);

    // 0, 10 out of range, or the piece reader's open or seek error.
    int seekSample(uint64_t sample);
    // Up to `count` 4-byte samples in the engine's form: delivered, 0 at the end, -1 on error.
    int64_t readSamples(uint8_t* buffer, int64_t count);

    // Audio reads padded with zeros because a file was short (see TrackDataReader).
    int shortReads() const { return pieceReader_.shortReads(); }
    // The piece being read and why its last open or read failed.
    const TrackData* currentPiece() const { return pieceReader_.piece(); }
    TrackDataReader::Failure pieceFailure() const { return pieceReader_.failure(); }

private:
    const Track* track_ = nullptr;
    TrackDataReader pieceReader_;
    int blocksRead_ = 0;
    uint64_t samplePos_ = 0;
    const TrackDataChain* currentPiece_ = nullptr;
    bool isOpen_ = false;
    SectorEncoder encoder_;
    uint8_t block_[kMaxBlockLength];

    int usePiece(const TrackDataChain* piece);
    bool nextPiece();
    int64_t readPieceData(uint8_t* buffer, int64_t length);
};
