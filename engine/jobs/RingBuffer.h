#pragma once
// The ring buffer of a disc-at-once run: the reader thread fills slots of encoded blocks, the
// engine thread drains them into the driver. No locks: each counter and flag is written by one
// side only, and two auto-reset events wake the side that waits for the other.
#include "platform/win/windows.h"

#include "engine/core/CdrFailure.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class Toc;
class CdrDriverCommon;
class ReaderReports;

// Blocks are stored with room for a raw sector and its sub-channel bytes.
constexpr int kRingBlockBytes = 2352 + 96;
// Fewer slots are raised to this, more are lowered to the largest count.
constexpr int kMinFifoBuffers = 10;
constexpr int kMaxFifoBuffers = 1000; // 1000 s of audio, 175 MiB

// One slot: the blocks of at most one track.
struct RingSlot {
    int bufLen = 0; // blocks in this slot; 0 ends the data
    int mode = 0; // TrackData::Mode the blocks are written in
    int trackMode = 0; // the track's own mode, for messages
    int subChanMode = 0; // TrackData::SubChannelMode of the blocks
    int trackNr = 0; // track number when this slot starts a track, else 0
    int trackProgress = 0; // blocks of the track read so far x 1000 / its length
    uint8_t* buffer = nullptr; // blocksPerSlot x kRingBlockBytes
};

struct BufferHeader {
    std::atomic<int> buffersRead { 0 }; // slots filled so far (reader)
    std::atomic<int> buffersWritten { 0 }; // slots consumed so far (writer)
    std::atomic<int> buffersFilled { 0 }; // 1 once the pre-fill is complete (reader)
    std::atomic<int> readerFinished { 0 }; // 1 when the reader left its loop normally
    std::atomic<int> readerTerminated { 0 }; // 1 when the reader failed
    std::atomic<int> terminateReader { 0 }; // 1 asks the reader to stop (engine thread)
    std::atomic<int> readerWaits { 0 }; // how often the reader waited for free space
    int nofBuffers = 0;
    RingSlot* buffers = nullptr;
    // Wake-ups: set after every slot filled (the writer waits on it) and freed (the reader).
    HANDLE slotFilled = nullptr;
    HANDLE slotFreed = nullptr;
    // What the reader reported, for the engine thread to log.
    ReaderReports* reports = nullptr;

    // Slots filled and not yet consumed.
    int fill() const
    {
        return buffersRead.load(std::memory_order_acquire) - buffersWritten.load(std::memory_order_acquire);
    }
};

// Bytes of the ring buffer for `buffers` slots of `blocksPerSlot` blocks; 0 when the count is
// out of range.
size_t ringBufferBytes(int buffers, int blocksPerSlot);

// Start record of the reader thread; lives in writeDiskAtOnce for the whole run.
struct ReaderParams {
    const Toc* toc = nullptr;
    CdrDriverCommon* driver = nullptr; // null for the read test
    int swap = 0;
    BufferHeader* header = nullptr;
    long startLba = 0;
    int blocksPerSlot = 75;
    HANDLE bufferFilledEvent = nullptr; // manual reset: the pre-fill is done or the reader failed
    // The piece the reader failed on (written before it sets readerTerminated; not when it was
    // asked to stop).
    CdrSourceFailure sourceFailure = SOURCE_OK;
    int sourceKind = -1;
    std::string sourceName;
};

// Bench and test support: a function the reader thread calls before it reads each slot (with
// the number of slots read so far) and once more when it leaves its loop normally (with -1),
// for modelling a slow or stalling source. Null (the default) calls nothing. Returns the
// previous one.
using ReaderSlotHook = void (*)(int slotsRead);
ReaderSlotHook setReaderSlotHook(ReaderSlotHook hook);
