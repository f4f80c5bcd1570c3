// The disc-at-once pipeline: the reader thread encodes the toc's blocks into the ring buffer,
// the engine thread drains it into the driver (or, for the read test, throws it away).
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/BlockSource.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/TrackBlockReader.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/ReaderReports.h"
#include "engine/jobs/RingBuffer.h"
#include "engine/scsi/ScsiDevice.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{

constexpr const char* kReaderWhere = "cdrEngine::ReaderThread";
constexpr const char* kWriterWhere = "cdrEngine::Writer";
constexpr const char* kRunWhere = "cdrEngine::writeDiskAtOnce";
constexpr const char* kMemoryWhere = "cdrEngine::getSharedMemory";

// The event waits of reader and writer are cut into steps of this length, because the abort word
// is set without signalling an event and has to be looked at again.
constexpr DWORD kPollMs = 10;

std::atomic<ReaderSlotHook> g_slotHook { nullptr };

// Called with the number of slots read so far before each slot is filled, and with -1 once the
// reader has ended normally.
void callSlotHook(int slotsRead)
{
    if (ReaderSlotHook hook = g_slotHook.load(std::memory_order_acquire))
        hook(slotsRead);
}

// Why a write of track data failed. A buffer under-run is guessed only when the drive's
// answer says so (loss of streaming) or no answer of the drive is known; the drive's own
// report (its sense, logged by the transport) is not second-guessed.
const char* writeFailureText(const CdrDriverCommon* driver, unsigned long long mark)
{
    const ScsiDevice* device = driver ? driver->scsiDevice() : nullptr;
    // A serial not above the mark means that no command of the device has failed since the mark
    // was taken just before the write.
    if (!device || device->lastFailure().serial <= mark)
        return "Writing failed - buffer under run?";
    const ScsiCommandFailure& f = device->lastFailure();
    // Sense 0C/09 is the drive's own report of a loss of streaming.
    if (f.sense && f.asc == 0x0C && f.ascq == 0x09)
        return "Writing failed - buffer under run?";
    return f.timedOut ? "Writing of track data failed: the drive did not answer in time."
                      : "Writing of track data failed.";
}

const char* modeText(int mode)
{
    const char* name = TrackData::modeName(mode);
    // The result goes to a %s, which must not get null.
    return name ? name : "";
}

void postRecord(int status, int totalTracks, int track, int trackProgress, int totalProgress, int fill)
{
    CdrProgress p { status, totalTracks, track, trackProgress, totalProgress, fill };
    postProgress(&p);
}

// The reader thread's work on one run.
class Reader
{
public:
    explicit Reader(ReaderParams& params)
        : p_(params)
        , h_(*params.header)
        , cursor_(params.toc)
    {
    }

    DWORD run();

private:
    DWORD fillRing();

    // Also the way back: fail() leaves the source failure here, and the engine thread reads it
    // after the reader has ended.
    ReaderParams& p_;
    BufferHeader& h_;
    TrackCursor cursor_;
    TrackBlockReader blocks_;
    const Track* track_ = nullptr;
    // The default holds for the read test, which has no driver to ask; mode 0 makes every track go
    // out as audio blocks.
    int encodingMode_ = 1;
    int subChanEncodingMode_ = 1;
    int swap_ = 0;
    // True from the set-up of a track until its first slot has been handed over.
    bool newTrack_ = false;
    long trackBlocks_ = 0;
    long trackLength_ = 0;
    TrackData::Mode writeMode_ = TrackData::AUDIO;
    TrackData::SubChannelMode subMode_ = TrackData::SUBCHAN_NONE;
    // Stride of one block in a slot as the drive takes it; stays 0 without a driver.
    int blockBytes_ = 0;

    bool setUpTrack(const Track* track);
    DWORD fail(const char* text);
    void signalFilled();
    void swapSlot(uint8_t* data, int blocks) const;
};

// False both when there is no further track and when its data cannot be opened; fillRing treats
// the two alike, as a failed opening.
bool Reader::setUpTrack(const Track* track)
{
    track_ = track;
    if (!track)
        return false;
    blocks_.setTrack(track);
    if (blocks_.openData() != 0)
        return false;
    newTrack_ = true;
    trackBlocks_ = 0;
    trackLength_ = track->length().blocks();
    writeMode_ = encodingMode_ != 0 ? track->mode() : TrackData::AUDIO;
    subMode_ = track->subChannelType();
    if (p_.driver) {
        subChanEncodingMode_ = p_.driver->subChannelEncodingMode(subMode_);
        blockBytes_ = p_.driver->blockSize(writeMode_, subMode_);
    }
    return true;
}

void Reader::signalFilled()
{
    // The flag goes first, so a writer woken by the event finds it set.
    h_.buffersFilled.store(1, std::memory_order_release);
    SetEvent(p_.bufferFilledEvent);
}

// Audio samples travel big-endian inside the engine; a drive that takes them little-endian
// gets them swapped, and so do the raw sectors that such a drive receives as audio blocks.
void Reader::swapSlot(uint8_t* data, int blocks) const
{
    const bool audio = track_->mode() == TrackData::AUDIO;
    // The job's swap setting counts for audio tracks only; for other tracks the encoding mode and
    // the drive's byte order decide alone.
    const bool doSwap = audio ? swap_ != 0 : (encodingMode_ == 0 && !p_.driver->bigEndianSamples());
    if (!doSwap || blockBytes_ <= 0)
        return;
    // Steps by the driver's block size but swaps just the samples of one audio block, so bytes
    // that follow them, such as sub-channel data, keep their order.
    for (int i = 0; i < blocks; ++i)
        swapSampleBytes(data + long(i) * blockBytes_, long(MsfTime::kSamplesPerBlock));
}

DWORD Reader::fail(const char* text)
{
    logMessage(logERR, kReaderWhere, "%s", text);
    const TrackData* piece = blocks_.currentPiece();
    // Once a stop has been asked for, a failing read is a result of the stop and is not recorded
    // as a fault of the source.
    if (piece && !h_.terminateReader.load(std::memory_order_acquire)) {
        static const CdrSourceFailure kFailures[]
            = { SOURCE_OK, SOURCE_OPEN, SOURCE_READ, SOURCE_SHORT }; // by TrackDataReader::Failure
        p_.sourceFailure = kFailures[blocks_.pieceFailure()];
        p_.sourceKind = piece->kind();
        p_.sourceName = piece->fileName() ? piece->fileName() : "";
    }
    // Set before the events below, so that the woken writer sees the failure. Slots already handed
    // over stay in the ring.
    h_.readerTerminated.store(1, std::memory_order_release);
    // Wake the writer, whichever wait it is in.
    SetEvent(p_.bufferFilledEvent);
    SetEvent(h_.slotFilled);
    blocks_.closeData();
    return 1;
}

DWORD Reader::run()
{
    // Waits for a slow source (a pipe) end when the engine thread asks the reader to stop.
    const CdrAbortFlag* previousAbort = setThreadAbortFlag(&h_.terminateReader);
    const DWORD result = fillRing();
    setThreadAbortFlag(previousAbort);
    return result;
}

// Each turn fills one slot and hands it over by raising buffersRead. The writer is let go after
// the pre-fill, and an empty slot marks the end. Returns the thread's exit code.
DWORD Reader::fillRing()
{
    const int n = h_.nofBuffers;
    // On a CD logical block 0 lies at 00:02:00, 150 blocks in, so a session starting at 0 is
    // encoded from address 150 on.
    int32_t lba = int32_t(p_.startLba + 150);
    long remaining = p_.toc->length().blocks();
    int preFill = n;
    int trackNr = 1;
    h_.readerWaits.store(0);

    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);

    swap_ = p_.swap;
    if (p_.driver) {
        // Samples are big-endian here, so a little-endian drive inverts the setting: swap 0
        // becomes 1, and swap 1 becomes 0 because the two swaps cancel out.
        if (!p_.driver->bigEndianSamples())
            swap_ = !swap_;
        encodingMode_ = p_.driver->encodingMode();
    }
    logMessage(logDEBUG, kReaderWhere, "Swap: %d", swap_);

    const Track* first = cursor_.first();
    // A toc without blocks needs no track; it skips the loop and goes straight to the end marker.
    if (remaining > 0 && !setUpTrack(first))
        return fail("Opening of track data failed.");
    // The count before the first read; any rise above it means that audio ran out early.
    int shortReads = blocks_.shortReads();

    while (remaining > 0 && !h_.terminateReader.load(std::memory_order_acquire)) {
        const int count = int(std::min<long>(remaining, p_.blocksPerSlot));
        // The counter is not wrapped, only its remainder is used: with 10 slots, count 12 is slot
        // 2. Relaxed is enough because this thread alone raises it.
        RingSlot& slot = h_.buffers[h_.buffersRead.load(std::memory_order_relaxed) % n];
        callSlotHook(h_.buffersRead.load(std::memory_order_relaxed));

        int got = 0;
        // A read of 0 blocks means that the track is used up, and the same slot is tried again
        // with the next one. So a slot holds blocks of a single track and may carry fewer than
        // blocksPerSlot.
        for (;;) {
            got = blocks_.readData(encodingMode_, subChanEncodingMode_, lba, slot.buffer, count);
            if (got < 0)
                return fail("Reading of track data failed.");
            // Checked before the blocks are accepted, so that the slot with the missing audio
            // never reaches the writer.
            if (blocks_.shortReads() != shortReads) {
                logMessage(logERR, kReaderWhere,
                    "Audio data of track %d ends before the length the toc gives it; "
                    "the disc would get silence in its place.",
                    trackNr);
                return fail("Reading of track data failed.");
            }
            if (got > 0)
                break;
            if (!setUpTrack(cursor_.next()))
                return fail("Opening of track data failed.");
            ++trackNr;
        }

        lba += got;
        trackBlocks_ += got;
        if (p_.driver)
            swapSlot(slot.buffer, got);

        slot.bufLen = got;
        slot.mode = writeMode_;
        slot.trackMode = track_->mode();
        slot.subChanMode = subMode_;
        // In thousandths: 50 of 200 blocks give 250. A track of length 0 counts as complete.
        slot.trackProgress = trackLength_ > 0 ? int(trackBlocks_ * 1000 / trackLength_) : 1000;
        // Nonzero only in the first slot of a track; the writer takes that as the start of a new
        // track and otherwise keeps its current number.
        slot.trackNr = newTrack_ ? trackNr : 0;

        // Hands the slot to the writer, so all of its fields must be filled in before this line.
        h_.buffersRead.fetch_add(1, std::memory_order_release);
        SetEvent(h_.slotFilled);
        remaining -= got;

        if (preFill > 0) {
            --preFill;
            // The writer starts when the whole ring is full or the toc is used up, whichever comes
            // first. With 10 slots of 75 blocks, a single track of 200 blocks fills 75, 75 and 50,
            // and the third slot gives the signal.
            if (preFill == 0 || remaining == 0) {
                logMessage(logDEBUG, kReaderWhere, "Buffer filled");
                signalFilled();
            }
        }

        // In a full ring the next slot still belongs to the writer. Waiting here, after the
        // hand-over, also guarantees a free slot for the end marker.
        while (h_.fill() >= n && !h_.terminateReader.load(std::memory_order_acquire)) {
            WaitForSingleObject(h_.slotFreed, kPollMs);
            // Counts wait steps, not separate stalls: one long stall adds many.
            h_.readerWaits.fetch_add(1, std::memory_order_relaxed);
        }
        newTrack_ = false;
    }

    // Set before the end marker is published, so the writer stops measuring the fill level while
    // the ring merely drains.
    h_.readerFinished.store(1, std::memory_order_release);
    // After a stop request the ring may still be full, so no slot is touched and no end marker is
    // written.
    if (!h_.terminateReader.load(std::memory_order_acquire)) {
        RingSlot& end = h_.buffers[h_.buffersRead.load(std::memory_order_relaxed) % n];
        // A length of 0 is the end marker, on which the writer finishes the disc.
        end.bufLen = 0;
        end.trackNr = 0;
        h_.buffersRead.fetch_add(1, std::memory_order_release);
        SetEvent(h_.slotFilled);
    }
    // A toc without blocks never completed a pre-fill: the writer still has to start.
    if (!h_.buffersFilled.load(std::memory_order_acquire))
        signalFilled();
    blocks_.closeData();
    callSlotHook(-1);
    return 0;
}

// Stops the streamed sources of the toc's pieces, so that a reader waiting for one returns.
void cancelSources(const Toc* toc)
{
    for (const TocTrackEntry* entry = toc->firstEntry(); entry; entry = entry->next)
        for (const TrackDataChain* piece = entry->track->firstPiece(); piece; piece = piece->next())
            if (BlockSource* source = piece->source())
                source->cancel();
}

// The writer's answer to a failed reader: first why, then that it failed.
int readerFailed(BufferHeader* h)
{
    if (h->reports)
        h->reports->forward();
    logMessage(logERR, kWriterWhere, "Reader process terminated abnormally.");
    return 1;
}

} // namespace

ReaderSlotHook setReaderSlotHook(ReaderSlotHook hook)
{
    // Returns the previous hook, so a caller can put it back.
    return g_slotHook.exchange(hook);
}

size_t ringBufferBytes(int buffers, int blocksPerSlot)
{
    // Values out of range give 0, which getSharedMemory turns into the same failure as a lack of
    // memory.
    if (buffers <= 0 || buffers > kMaxFifoBuffers || blocksPerSlot <= 0 || blocksPerSlot > 75)
        return 0;
    const size_t slotBytes = size_t(blocksPerSlot) * kRingBlockBytes;
    return sizeof(BufferHeader) + size_t(buffers) * (sizeof(RingSlot) + slotBytes);
}

// Returns 0 with a header that the caller must give to releaseSharedMemory, or 1 with *header null
// and nothing left allocated.
int cdrEngine::getSharedMemory(int buffers, BufferHeader** header)
{
    *header = nullptr;
    if (buffers <= 0)
        return 1;
    const size_t total = ringBufferBytes(buffers, blocksPerSlot);
    const size_t slotBytes = size_t(blocksPerSlot) * kRingBlockBytes;
    // Zero pages come from the system on first touch, so the size costs nothing before use.
    uint8_t* data = total ? static_cast<uint8_t*>(std::calloc(size_t(buffers), slotBytes)) : nullptr;
    // Each step from here on is tried only if the one before succeeded, so a valid `freed` proves
    // that all of them did.
    RingSlot* slots = data ? new (std::nothrow) RingSlot[size_t(buffers)] : nullptr;
    BufferHeader* h = slots ? new (std::nothrow) BufferHeader : nullptr;
    // Auto-reset events: a signal given while nobody waits is kept for the next wait, and one wait
    // uses it up.
    HANDLE filled = h ? CreateEvent(nullptr, FALSE, FALSE, nullptr) : nullptr;
    HANDLE freed = filled ? CreateEvent(nullptr, FALSE, FALSE, nullptr) : nullptr;
    if (!freed) {
        // The deletes and free accept null, but CloseHandle needs this check.
        if (filled)
            CloseHandle(filled);
        delete h;
        delete[] slots;
        std::free(data);
        logMessage(logERR, kMemoryWhere, "Cannot allocated memory for ring buffer.");
        return 1;
    }
    logMessage(logDEBUG, kMemoryWhere, "Allocated total of %d MB for ring buffer.",
        int((total - sizeof(BufferHeader)) / 1048576));
    h->nofBuffers = buffers;
    h->buffers = slots;
    h->slotFilled = filled;
    h->slotFreed = freed;
    // All slots are cut from one block, so slot 0 points at its start; releaseSharedMemory relies
    // on that to free it.
    for (int i = 0; i < buffers; ++i)
        slots[i].buffer = data + size_t(i) * slotBytes;
    *header = h;
    return 0;
}

// Accepts null. The reader thread must have ended before, since it works directly on these slots
// and events.
void cdrEngine::releaseSharedMemory(BufferHeader* header)
{
    if (!header)
        return;
    CloseHandle(header->slotFilled);
    CloseHandle(header->slotFreed);
    if (header->nofBuffers > 0)
        std::free(header->buffers[0].buffer);
    delete[] header->buffers;
    delete header;
}

DWORD WINAPI cdrEngine::ReaderThread(LPVOID param)
{
    auto* params = static_cast<ReaderParams*>(param);
    if (!params || !params->header || !params->toc)
        return 1;
    // Declared before the reader, so it covers the reader's whole life; the reports are forwarded
    // by the engine thread.
    ReaderReportsScope scope(params->header->reports);
    Reader reader(*params);
    return reader.run();
}

// Drains the ring on the engine thread. Returns 0 when the end marker was reached, 1 when the
// reader failed and 2 after an abort or a failed drive command; the caller treats 1 and 2 alike. A
// null driver only counts and reports.
int cdrEngine::Writer(
    Toc* toc, CdrDriverCommon* driver, BufferHeader* h, long lba, int readTestSpeed, HANDLE bufferFilled)
{
    const int n = h->nofBuffers;
    // Each block counts as 2352 bytes whatever its mode, so progress and megabytes are audio size,
    // not the bytes sent to the drive.
    const long long total = (long long)toc->length().blocks() * 2352;
    const int totalTracks = toc->trackCount();
    // The extremes start reversed, so the first measured level replaces both.
    int minFill = 100;
    int maxFill = 0;
    long long writtenBytes = 0;
    long writtenBlocks = 0;
    long reportedMb = 0;
    int writerWaits = 0;
    int currentTrack = 0;

    logMessage(logDEBUG, kWriterWhere, "Waiting for reader process");
    // Both flags are watched, because a reader that fails during the pre-fill sets only
    // readerTerminated.
    while (!h->buffersFilled.load(std::memory_order_acquire)
        && !h->readerTerminated.load(std::memory_order_acquire)) {
        if (abortFlag.load() != 0) {
            h->terminateReader.store(1, std::memory_order_release);
            // Wakes a reader that waits for a free slot, so it sees the stop request at once.
            SetEvent(h->slotFreed);
            logMessage(logDEBUG, kWriterWhere, "Writing/simulation/read-test aborted on user request.");
            return 2;
        }
        WaitForSingleObject(bufferFilled, kPollMs);
    }
    // A reader that has failed by now, even after a complete pre-fill, is answered before
    // startDao.
    if (h->readerTerminated.load(std::memory_order_acquire))
        return readerFailed(h);
    logMessage(logDEBUG, kWriterWhere, "Awaken, will start writing");

    if (driver) {
        postRecord(3, totalTracks, 0, 0, 0, 100);
        // The mark is taken before the command, so that only a failure of this step can be noted.
        const unsigned long long mark = commandMark(driver);
        if (driver->startDao() != 0) {
            noteCommandFailure(driver, mark);
            return 2;
        }
    }

    bool aborted = false;
    while (!aborted) {
        if (abortFlag.load() != 0) {
            aborted = true;
            break;
        }
        // A failed reader is looked for only while the ring is empty, so the slots it handed over
        // before failing are normally still written.
        while (h->fill() == 0) {
            if (h->terminateReader.load() || abortFlag.load() != 0) {
                aborted = true;
                // Leaves the inner wait only; the flag then ends the outer loop.
                break;
            }
            if (h->readerTerminated.load(std::memory_order_acquire))
                return readerFailed(h);
            WaitForSingleObject(h->slotFilled, kPollMs);
            ++writerWaits;
        }
        if (aborted)
            break;

        // Refers straight into the ring and may be used only until buffersWritten is raised at the
        // end of the turn.
        const RingSlot& slot = h->buffers[h->buffersWritten.load(std::memory_order_relaxed) % n];
        int fill;
        if (h->readerFinished.load(std::memory_order_acquire)) {
            // Nothing more is coming, so a shrinking ring is normal and must not pull the minimum
            // down.
            fill = 100;
            if (maxFill == 0)
                maxFill = 100;
        } else {
            const int k = h->fill();
            // One slot short of full already counts as 100: with 10 slots, 9 give 100 and 5 give
            // 50.
            fill = (k >= n - 1) ? 100 : k * 100 / n;
            maxFill = std::max(maxFill, fill);
        }
        minFill = std::min(minFill, fill);

        // The end marker. The disc is finished only here, after all slots before it have been
        // written.
        if (slot.bufLen == 0) {
            logMessage(logINFO, kWriterWhere, "%s %ld blocks. Buffer fill min %d%%/max %d%%.",
                driver ? "Wrote" : "Read", writtenBlocks, minFill, maxFill);
            logMessage(logDEBUG, kWriterWhere, "WRITER had to wait %d times for reader-thread", writerWaits);
            logMessage(
                logDEBUG, kWriterWhere, "READER had to wait %d times for the writer", h->readerWaits.load());
            if (driver) {
                postRecord(5, totalTracks, 170, 1000, 1000, 100);
                const unsigned long long mark = commandMark(driver);
                if (driver->finishDao() != 0) {
                    noteCommandFailure(driver, mark);
                    return 2;
                }
            }
            return 0;
        }

        writtenBytes += (long long)slot.bufLen * 2352;
        writtenBlocks += slot.bufLen;
        if (slot.trackNr > 0) {
            const char* sub = TrackData::subChannelName(slot.subChanMode);
            const bool hasSub = sub && *sub;
            logMessage(logINFO, kWriterWhere, "Writing track %02d (mode %s/%s%s%s)...", slot.trackNr,
                modeText(slot.trackMode), modeText(slot.mode), hasSub ? " " : "", hasSub ? sub : "");
            currentTrack = slot.trackNr;
        }
        // Dividing by a thousandth of the total gives thousandths: for 1000 blocks the step is
        // 2352 bytes, and 75 written blocks give 75. The check avoids a division by zero for an
        // empty toc.
        int progress = total >= 1000 ? int(writtenBytes / (total / 1000)) : 1000;
        // The step is rounded down, which can overshoot: a single block gives 2352 / 2 = 1176.
        progress = std::min(progress, 1000);
        const long mb = long(writtenBytes / 1048576);

        if (driver) {
            const unsigned long long mark = commandMark(driver);
            if (driver->writeData(TrackData::Mode(slot.mode), TrackData::SubChannelMode(slot.subChanMode),
                    lba, slot.buffer, slot.bufLen)
                != 0) {
                noteCommandFailure(driver, mark);
                logMessage(logERR, kWriterWhere, "%s", writeFailureText(driver, mark));
                return 2;
            }
            // Logs only when another whole megabyte is reached; with slots of 75 blocks (176400
            // bytes) that first happens at the sixth.
            if (mb > reportedMb) {
                logMessage(logPROGRESS_TEXT, kWriterWhere, "Wrote %ld of %ld MB (Buffer %3d%%).", mb,
                    long(total / 1048576), fill);
                reportedMb = mb;
            }
        } else if (mb > reportedMb) {
            logMessage(logPROGRESS_TEXT, kWriterWhere, "Read %ld of %ld MB (Buffer %3d%%).", mb,
                long(total / 1048576), fill);
            reportedMb = mb;
            // Slows the read test by a pause per megabyte: speed 4 sleeps 250 ms.
            if (readTestSpeed > 0)
                Sleep(DWORD(1000 / readTestSpeed));
        }
        postRecord(4, totalTracks, currentTrack, slot.trackProgress, progress, fill);

        // Gives the slot back. The reader may overwrite it from here on, so the write and the
        // progress record have to come first.
        h->buffersWritten.fetch_add(1, std::memory_order_release);
        SetEvent(h->slotFreed);
    }

    // Every abort out of the loop ends here and stops the reader too; the caller then aborts the
    // drive and waits for the thread.
    h->terminateReader.store(1, std::memory_order_release);
    SetEvent(h->slotFreed);
    logMessage(logDEBUG, kWriterWhere, "Writing/simulation/read-test aborted on user request.");
    return 2;
}

// Gets the ring, prepares the drive, starts the reader and runs Writer on the calling thread. The
// reader works on the params, header and reports held here, so once it is started every path has
// to wait for its end before returning.
int cdrEngine::writeDiskAtOnce(
    Toc* toc, CdrDriverCommon* driver, int fifoBuffers, int swap, int readTest, int readTestSpeed)
{
    if (!toc || (!readTest && !driver))
        return 1;
    if (fifoBuffers < kMinFifoBuffers || fifoBuffers > kMaxFifoBuffers) {
        fifoBuffers = fifoBuffers < kMinFifoBuffers ? kMinFifoBuffers : kMaxFifoBuffers;
        logMessage(logDEBUG, kRunWhere, "Adjusted number of FIFO buffers to %d.", fifoBuffers);
    }
    if (readTest)
        driver = nullptr;

    BufferHeader* header = nullptr;
    // Reserved before the drive is prepared, so a lack of memory is found before the driver is
    // called.
    if (getSharedMemory(fifoBuffers, &header) != 0)
        return 1;
    // The abort word is left alone: the job cleared it at its start, and an abort asked for
    // since then must not be lost.

    long startLba = 0;
    if (driver) {
        const unsigned long long mark = commandMark(driver);
        if (driver->initDao(toc) != 0) {
            noteCommandFailure(driver, mark);
            const DiskInfo* info = driver->diskInfo();
            // Set only if the drive's information on this is valid and says no; an unknown state
            // is not reported as not appendable.
            if (failure && info && info->valid.appendable && !info->state.appendable)
                failure->notAppendable = true;
            cancelSources(toc);
            releaseSharedMemory(header);
            return 1;
        }
        const DiskInfo* info = driver->diskInfo();
        startLba = info ? info->thisSessionLba : 0;
    }

    ReaderReports reports;
    header->reports = &reports;
    ReaderParams params;
    params.toc = toc;
    params.driver = driver;
    params.swap = swap;
    params.header = header;
    params.startLba = startLba;
    params.blocksPerSlot = blocksPerSlot;
    // Manual-reset, so the signal stays on even if the reader gives it before Writer starts
    // waiting.
    params.bufferFilledEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);

    int result = 0;
    // Taken back near the end; there is no return in between.
    setLogThreadIdle(1);
    DWORD threadId = 0;
    HANDLE thread
        = params.bufferFilledEvent ? CreateThread(nullptr, 0, ReaderThread, &params, 0, &threadId) : nullptr;
    if (!thread) {
        logMessage(logERR, kRunWhere, "Cannot launch child-process for ReadEngine.");
        result = 1;
        cancelSources(toc);
    } else {
        DWORD exitCode = STILL_ACTIVE;
        // A timeout of 0 only asks whether the reader has already ended.
        const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        if (ended)
            GetExitCodeThread(thread, &exitCode);
        // A small image may be read completely before this point, and a reader that failed and
        // said so is answered by the writer as if it had failed later (the drive is aborted):
        // how far the reader got before this check must not change the outcome.
        if (ended && exitCode != 0 && !header->readerTerminated.load()) {
            // Reached only if the reader ended with an error code and without raising
            // readerTerminated, so Writer is not started.
            reports.forward();
            logMessage(logERR, kRunWhere, "The reader-thread was abnormal terminated.");
            result = 1;
        } else {
            int r = Writer(toc, driver, header, startLba, readTestSpeed, params.bufferFilledEvent);
            if (r != 0) {
                result = 1;
                // Any nonzero result of Writer ends up here, a failed startDao included.
                if (driver)
                    driver->abortDao();
            }
        }
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
            // After a success the reader has already published its end marker, so this stop
            // request costs no data.
            header->terminateReader.store(1, std::memory_order_release);
            SetEvent(header->slotFreed);
        }
        // Must come before the endless wait, because the reader may be held up in a streamed
        // source.
        if (result != 0)
            cancelSources(toc);
        // Every wait of the reader ends once it is asked to stop (a pipe's within one step), so
        // this one is bounded too.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        // The reader has ended and can add nothing more, so this passes on whatever was left.
        reports.forward();
        // The first source failure noted in the job stays. Reading params needs no lock now that
        // the thread has ended.
        if (failure && params.sourceFailure != SOURCE_OK && failure->source == SOURCE_OK) {
            failure->source = params.sourceFailure;
            failure->sourceKind = params.sourceKind;
            failure->sourceName = params.sourceName;
        }
    }
    if (params.bufferFilledEvent)
        CloseHandle(params.bufferFilledEvent);
    setLogThreadIdle(0);
    releaseSharedMemory(header);
    return result;
}
