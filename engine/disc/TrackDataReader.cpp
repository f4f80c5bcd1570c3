/*
 * Hands out the contents of one piece in order, whatever it comes from: zeros made on the spot, a
 * BlockSource, or a DiscFile for files, pipes and standard input. openData places the file at the
 * first wanted byte, readData clips each request to what is left, fills the buffer and puts
 * samples in the engine's byte order, and closeData ends the run. readPos_ counts in the piece's
 * units and is the position from which remaining and seekSample work. A failed step leaves its
 * cause in failure_, which stands until the next openData clears it.
 */
#include "engine/disc/TrackDataReader.h"

#include "engine/core/CdrJob.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/BlockSource.h"
#include "platform/win/crtio.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

TrackDataReader::TrackDataReader(const TrackData* piece)
    : piece_(piece)
{
}

TrackDataReader::~TrackDataReader()
{
    closeData();
}

// The old file is closed first, so an open state never refers to a piece it was not opened for.
// The caller keeps the new piece alive, as later calls read through the pointer.
void TrackDataReader::setPiece(const TrackData* piece)
{
    closeData();
    piece_ = piece;
}

int TrackDataReader::setOpen()
{
    readPos_ = 0;
    shortReadWarned_ = false;
    isOpen_ = true;
    return 0;
}

int TrackDataReader::openFailed(int result)
{
    failure_ = FAILURE_OPEN;
    return result;
}

// Asks repeatedly, because one read may deliver less than requested; `done` marks where the next
// part goes in the buffer.
bool TrackDataReader::readSource(uint8_t* buffer, uint64_t bytes)
{
    static const char* const where = "TrackDataReader::readData";
    BlockSource* source = piece_->source();
    const char* name = piece_->fileName() ? piece_->fileName() : "";
    uint64_t done = 0;
    while (done < bytes) {
        // A reader asked to stop does not ask the source again.
        const int64_t got
            = source && !threadAbortRequested() ? source->read(buffer + done, bytes - done) : -1;
        // A missing source and a requested stop are also turned into -1, so both end here as read
        // failures.
        if (got < 0) {
            logMessage(logERR, where, "Reading of \"%s\" failed.", name);
            failure_ = FAILURE_READ;
            return false;
        }
        // Zero means the source has ended; asking again would keep the loop going without
        // progress.
        if (got == 0) {
            logMessage(logERR, where, "\"%s\" ended before the length the track gives it.", name);
            failure_ = FAILURE_SHORT;
            return false;
        }
        done += uint64_t(got);
    }
    return true;
}

int TrackDataReader::openData()
{
    static const char* const where = "TrackDataReader::openData";
    // Opening again restarts the piece from its beginning.
    closeData();
    failure_ = FAILURE_NONE;
    if (!piece_)
        return openFailed(1);
    // Stays 0 except for WAVE audio files, so seekSample can add it for file pieces of either
    // kind.
    headerLength_ = 0;
    const char* name = piece_->fileName() ? piece_->fileName() : "";
    switch (piece_->kind()) {
    case TrackData::PIECE_ZERO:
    case TrackData::PIECE_SOURCE:
        return setOpen();
    case TrackData::PIECE_STDIN:
        file_.attach(_fileno(stdin));
        return setOpen();
    case TrackData::PIECE_FIFO:
        if (!file_.open(name)) {
            logMessage(logERR, where, "Cannot open FIFO \"%s\": %s", name, file_.errorText());
            return openFailed(1);
        }
        return setOpen();
    case TrackData::PIECE_FILE:
        break;
    }

    if (piece_->mode() != TrackData::AUDIO) {
        if (!file_.open(name)) {
            logMessage(logERR, where, "Cannot open data file \"%s\": %s", name, file_.errorText());
            return openFailed(1);
        }
        if (piece_->offset() > 0 && !file_.seek(piece_->offset())) {
            logMessage(logERR, where, "Cannot seek to offset %" PRIu64 " in file \"%s\": %s",
                piece_->offset(), name, file_.errorText());
            // Closed directly, since closeData does nothing while isOpen_ is still false.
            file_.close();
            return openFailed(2);
        }
        return setOpen();
    }

    if (!file_.open(name)) {
        logMessage(logERR, where, "Cannot open audio file \"%s\": %s", name, file_.errorText());
        return openFailed(1);
    }
    if (piece_->fileType() == TrackData::FILE_WAVE
        && TrackData::waveLength(name, piece_->offset(), &headerLength_, nullptr) != 0) {
        logMessage(logERR, where, "%s: Unacceptable WAVE file.", name);
        file_.close();
        return openFailed(1);
    }
    // Skips the offset, the header and the samples before the start. With offset 0, a 44-byte
    // header and startSample 588, the first byte read is 588 * 4 + 44 = 2396.
    if (!file_.seek(piece_->offset() + piece_->startSample() * 4 + headerLength_)) {
        logMessage(logERR, where, "Cannot seek in audio file \"%s\": %s", name, file_.errorText());
        file_.close();
        return openFailed(2);
    }
    return setOpen();
}

int TrackDataReader::closeData()
{
    if (!isOpen_)
        return 0;
    int rc = file_.close();
    isOpen_ = false;
    readPos_ = 0;
    return rc;
}

uint64_t TrackDataReader::remaining() const
{
    if (!piece_ || readPos_ >= piece_->length())
        return 0;
    return piece_->length() - readPos_;
}

int64_t TrackDataReader::readData(void* buffer, int64_t count)
{
    static const char* const where = "TrackDataReader::readData";
    if (count <= 0 || !piece_)
        return 0;
    if (!isOpen_) {
        failure_ = FAILURE_READ;
        return -1;
    }
    // A request past the end is cut, not refused: with length 1000 and readPos_ 900, asking for
    // 588 gives 100, and the next call gives 0.
    if (uint64_t(count) > remaining())
        count = int64_t(remaining());
    if (count <= 0)
        return 0;

    const bool samples = piece_->sampleAddressed();
    const uint64_t bytes = samples ? uint64_t(count) * 4 : uint64_t(count);
    const char* name = piece_->fileName() ? piece_->fileName() : "";
    int64_t result = count;
    if (piece_->kind() == TrackData::PIECE_ZERO) {
        std::memset(buffer, 0, bytes);
    } else if (piece_->kind() == TrackData::PIECE_SOURCE) {
        if (!readSource(static_cast<uint8_t*>(buffer), bytes))
            return -1;
    } else {
        int64_t got = file_.read(buffer, bytes);
        if (got < 0) {
            logMessage(logERR, where,
                samples ? "Read error while reading audio data from file \"%s\": %s"
                        : "Read error while reading data from file \"%s\": %s",
                name, file_.errorText());
            failure_ = FAILURE_READ;
            return -1;
        }
        if (uint64_t(got) < bytes) {
            // Data that is short fails at once, while short audio is filled up with silence and
            // still counts as fully read, so later samples keep their positions.
            if (!samples) {
                logMessage(logERR, where, "Could not read expected amount of data from file \"%s\".", name);
                failure_ = FAILURE_SHORT;
                return -1;
            }
            // One warning per opening, though the counters below take in every short read.
            if (!shortReadWarned_) {
                logMessage(
                    logWARN, where, "Could not read expected amount of audio data from file \"%s\".", name);
                logMessage(logINFO, where, "Padding with zeros.");
                shortReadWarned_ = true;
            }
            ++shortReads_;
            failure_ = FAILURE_SHORT; // padded, which the disc writer treats as a failure
            // Rounds up, so a sample cut in the middle counts as padded: 351 missing bytes give
            // (351 + 3) / 4 = 88 samples.
            paddedSamples_ += (bytes - uint64_t(got) + 3) / 4;
            std::memset(static_cast<uint8_t*>(buffer) + got, 0, bytes - uint64_t(got));
        }
    }

    // WAVE samples are little-endian and need swapping; swapSamples reverses that choice. A raw
    // file is therefore swapped only with the flag set, a WAVE file only without it.
    const bool wave = piece_->fileType() == TrackData::FILE_WAVE;
    if (piece_->mode() == TrackData::AUDIO && piece_->subChannelType() == TrackData::SUBCHAN_NONE
        && wave != piece_->swapSamples())
        swapSampleBytes(buffer, long(samples ? result : result / 4));
    readPos_ += uint64_t(result);
    return result;
}

int TrackDataReader::seekSample(uint64_t position)
{
    if (!piece_ || position >= piece_->length())
        return 10;
    // A stream only goes on from where it is.
    if (piece_->kind() == TrackData::PIECE_SOURCE && position != readPos_)
        return 10;
    if (piece_->kind() == TrackData::PIECE_FILE) {
        // Matches the start used by openData, moved on by `position`: offset 100, startSample 10
        // and position 5 give 100 + 15 * 4 = 160 before the header is added.
        uint64_t byte = piece_->sampleAddressed() ? piece_->offset() + (position + piece_->startSample()) * 4
                                                  : piece_->offset() + position;
        byte += headerLength_;
        if (!file_.seek(byte)) {
            logMessage(logERR, "TrackDataReader::seekSample", "Cannot seek in audio file \"%s\": %s",
                piece_->fileName(), file_.errorText());
            return 10;
        }
    }
    readPos_ = position;
    return 0;
}
