/*
 * Walks the chain of data pieces behind one track and hands out their content as recorder blocks
 * or as plain 4-byte samples. openData picks the first piece; readData limits the request to the
 * track length and calls readBlock, which gathers stored bytes in block_, has them encoded or
 * shifted into place and copies the result out. seekSample and readSamples form a second path with
 * its own position, samplePos_. Both paths share currentPiece_ and pieceReader_, which usePiece
 * changes together, so work on one can move the other.
 */
#include "engine/disc/TrackBlockReader.h"

#include "engine/core/Log.h"

#include <cstring>

namespace
{

const char* const kBlockWhere = "TrackBlockReader::readBlock";

struct Layout {
    int readAt; // where the stored bytes go in the block
    int blockLength; // bytes of the block without sub-channel data
};

// In encoding mode 0, MODE1 user data starts at 16, after 12 sync and 4 header bytes, and form
// data at 24, because 8 sub-header bytes follow the header. In encoding mode 1 the block begins
// behind the header, so form data starts at 8. Raw modes are read from 0 and rearranged later by
// readBlock.
Layout layoutFor(int encodingMode, int mode)
{
    if (encodingMode == 0) {
        switch (mode) {
        case TrackData::AUDIO:
        case TrackData::MODE1_RAW:
        case TrackData::MODE2_RAW:
            return { 0, 2352 };
        case TrackData::MODE2_FORM1:
        case TrackData::MODE2_FORM2:
            return { 24, 2352 };
        default:
            return { 16, 2352 };
        }
    }
    switch (mode) {
    case TrackData::AUDIO:
        return { 0, 2352 };
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        return { 0, 2048 };
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
        return { 8, 2336 };
    default:
        return { 0, 2336 };
    }
}

} // namespace

TrackBlockReader::TrackBlockReader(const Track* track)
    : track_(track)
{
}

TrackBlockReader::~TrackBlockReader()
{
    closeData();
}

void TrackBlockReader::setTrack(const Track* track)
{
    // closeData returns early when the reader is not open, yet seekSample can pick a piece without
    // openData, so the piece is also dropped explicitly below before the track changes.
    closeData();
    currentPiece_ = nullptr;
    pieceReader_.setPiece(nullptr);
    track_ = track;
}

int TrackBlockReader::usePiece(const TrackDataChain* piece)
{
    currentPiece_ = piece;
    pieceReader_.setPiece(piece);
    return pieceReader_.openData();
}

int TrackBlockReader::openData()
{
    if (isOpen_)
        return 0;
    if (!track_)
        return 1;
    isOpen_ = true;
    blocksRead_ = 0;
    samplePos_ = 0;
    if (!track_->firstPiece()) {
        currentPiece_ = nullptr;
        return 0;
    }
    return usePiece(track_->firstPiece());
}

void TrackBlockReader::closeData()
{
    if (!isOpen_)
        return;
    isOpen_ = false;
    blocksRead_ = 0;
    samplePos_ = 0;
    currentPiece_ = nullptr;
    pieceReader_.closeData();
}

// Moves to the successor of the current piece; false (logged) when there is none or it
// cannot be opened.
bool TrackBlockReader::nextPiece()
{
    const TrackDataChain* next = currentPiece_ ? currentPiece_->next() : nullptr;
    if (!next) {
        logMessage(logERR, kBlockWhere, "Track data ends before the end of the track.");
        return false;
    }
    return usePiece(next) == 0;
}

int TrackBlockReader::readData(
    int encodingMode, int subChanEncodingMode, int32_t address, uint8_t* buffer, int count)
{
    if (!track_)
        return 0;
    if (blocksRead_ + count > track_->length().blocks())
        count = track_->length().blocks() - blocksRead_;
    if (count <= 0)
        return 0;
    int done = 0;
    bool failed = false;
    while (done < count) {
        int n = readBlock(encodingMode, subChanEncodingMode, address, buffer);
        if (n == 0) {
            failed = true;
            break;
        }
        buffer += n;
        ++address;
        ++done;
    }
    // Blocks finished before a failure are counted too, although the caller then gets -1 instead
    // of their number.
    blocksRead_ += done;
    return failed ? -1 : done;
}

int TrackBlockReader::readBlock(int encodingMode, int, int32_t address, uint8_t* buffer)
{
    if (!track_ || (encodingMode != 0 && encodingMode != 1))
        return 0;
    if (!currentPiece_) {
        logMessage(logERR, kBlockWhere, "Track data ends before the end of the track.");
        return 0;
    }
    // A loop, since the next piece may be empty as well. It must run before the mode is looked up:
    // the piece holding the start of the block decides mode, sub-channel type and layout for the
    // whole block, even if the rest comes from later pieces.
    while (pieceReader_.remaining() == 0)
        if (!nextPiece())
            return 0;

    const bool samples = track_->sampleAddressed() == 1;
    const TrackData::Mode mode = currentPiece_->mode();
    const int subLength = TrackData::subChannelLength(currentPiece_->subChannelType());
    const int64_t units = samples ? int64_t(MsfTime::kSamplesPerBlock)
                                  : TrackData::blockSize(mode, currentPiece_->subChannelType());
    const int unitBytes = samples ? 4 : 1;
    const Layout layout = layoutFor(encodingMode, samples ? int(TrackData::AUDIO) : int(mode));

    // Clears what the previous block left, since the stored bytes may cover just part of the
    // block, for example 2048 of 2336 for MODE2_FORM1 in encoding mode 1.
    std::memset(block_, 0, sizeof block_);
    if (encodingMode == 0 && mode == TrackData::MODE2_FORM2) {
        // Sets the form 2 bit in both copies of the submode byte; the stored 2324 bytes start at
        // 24 and bring no sub-header along.
        block_[18] = 0x20;
        block_[22] = 0x20;
    }

    uint8_t* target = block_ + layout.readAt;
    int64_t done = 0;
    while (done < units) {
        int64_t n = pieceReader_.readData(target + done * unitBytes, units - done);
        if (n < 0)
            return 0;
        done += n;
        if (done < units && !nextPiece())
            return 0;
    }

    uint8_t subChannel[96];
    if (subLength > 0) {
        // Sub-channel bytes come last in the stored unit. They are set aside and cleared before
        // encoding because for MODE1 they land at 2064 (16 + 2048), where the sector's check bytes
        // belong.
        uint8_t* sub = target + units * unitBytes - subLength;
        std::memcpy(subChannel, sub, size_t(subLength));
        std::memset(sub, 0, size_t(subLength));
    }

    if (encodingMode == 0) {
        switch (samples ? int(TrackData::AUDIO) : int(mode)) {
        case TrackData::AUDIO:
            break;
        case TrackData::MODE0:
            encoder_.encodeMode0Sector(address, block_);
            break;
        case TrackData::MODE1:
            encoder_.encodeMode1Sector(address, block_);
            break;
        case TrackData::MODE2:
            encoder_.encodeMode2Sector(address, block_);
            break;
        case TrackData::MODE2_FORM1:
            encoder_.encodeMode2Form1Sector(address, block_);
            break;
        case TrackData::MODE2_FORM2:
            encoder_.encodeMode2Form2Sector(address, block_);
            break;
        case TrackData::MODE2_FORM_MIX:
            // The stored 2336 bytes include the sub-header, so its submode byte tells the form
            // sector by sector.
            if (block_[18] & 0x20)
                encoder_.encodeMode2Form2Sector(address, block_);
            else
                encoder_.encodeMode2Form1Sector(address, block_);
            break;
        case TrackData::MODE1_RAW:
            // Bytes 12 to 14 hold minute, second and frame in BCD; address 150 gives 0, 2, 0. A
            // sector already carrying the right address passes as stored. A different one is
            // encoded again, since the check bytes of a MODE1 sector cover the header too.
            if (block_[12] != SectorEncoder::headerBcd(address / 4500)
                || block_[13] != SectorEncoder::headerBcd((address / 75) % 60)
                || block_[14] != SectorEncoder::headerBcd(address % 75))
                encoder_.encodeMode1Sector(address, block_);
            break;
        case TrackData::MODE2_RAW:
            block_[12] = SectorEncoder::headerBcd(address / 4500);
            block_[13] = SectorEncoder::headerBcd((address / 75) % 60);
            block_[14] = SectorEncoder::headerBcd(address % 75);
            break;
        }
        if (!samples && mode != TrackData::AUDIO)
            encoder_.scrambleSector(block_);
    } else {
        switch (samples ? int(TrackData::AUDIO) : int(mode)) {
        case TrackData::MODE2_FORM2:
            block_[2] = 0x20;
            block_[6] = 0x20;
            break;
        case TrackData::MODE1_RAW:
            std::memmove(block_, block_ + 16, 2048);
            break;
        case TrackData::MODE2_RAW:
            std::memmove(block_, block_ + 16, 2336);
            break;
        default:
            break;
        }
    }

    std::memcpy(buffer, block_, size_t(layout.blockLength));
    if (subLength > 0)
        std::memcpy(buffer + layout.blockLength, subChannel, size_t(subLength));
    return layout.blockLength + subLength;
}

int TrackBlockReader::seekSample(uint64_t sample)
{
    if (!track_)
        return 10;
    uint64_t position = sample;
    // Byte-addressed tracks need a byte position: whole blocks including sub-channel bytes, then 4
    // bytes per sample. With audio blocks of 2352 + 96 = 2448 bytes, sample 600 gives 2448 * 1 +
    // 12 * 4 = 2496.
    if (track_->sampleAddressed() != 1)
        position = uint64_t(TrackData::blockSize(track_->mode(), track_->subChannelType())) * (sample / 588)
            + (sample % 588) * 4;
    const TrackDataChain* piece = track_->findPieceAt(position);
    if (!piece)
        return 10;
    if (piece != currentPiece_) {
        int rc = usePiece(piece);
        if (rc != 0)
            return rc;
    }
    int rc = pieceReader_.seekSample(position - piece->position());
    if (rc == 0)
        samplePos_ = sample;
    return rc;
}

// Fills the whole request or fails: length, counted in samples or bytes as the track is addressed,
// is gathered across piece borders, and a chain that ends early gives -1 rather than a short
// count.
int64_t TrackBlockReader::readPieceData(uint8_t* buffer, int64_t length)
{
    const int unitBytes = track_->sampleAddressed() == 1 ? 4 : 1;
    int64_t done = 0;
    while (done < length) {
        if (!currentPiece_)
            return -1;
        int64_t n = pieceReader_.readData(buffer + done * unitBytes, length - done);
        if (n < 0)
            return -1;
        done += n;
        if (done < length) {
            const TrackDataChain* next = currentPiece_->next();
            if (!next || usePiece(next) != 0)
                return -1;
        }
    }
    return length;
}

int64_t TrackBlockReader::readSamples(uint8_t* buffer, int64_t count)
{
    if (!track_)
        return 0;
    const uint64_t total = uint64_t(track_->length().samples());
    if (samplePos_ >= total)
        return 0;
    if (uint64_t(count) > total - samplePos_)
        count = int64_t(total - samplePos_);
    if (count <= 0)
        return 0;

    // A data track yields a fixed filler pattern; its pieces are not read, but the position
    // advances so that the end is still reached.
    if (track_->mode() != TrackData::AUDIO) {
        for (int64_t i = 0; i < count; ++i) {
            buffer[4 * i] = 0x3E;
            buffer[4 * i + 1] = 0x80;
            buffer[4 * i + 2] = 0x3E;
            buffer[4 * i + 3] = 0x80;
        }
        samplePos_ += uint64_t(count);
        return count;
    }
    if (track_->sampleAddressed() == 1) {
        int64_t n = readPieceData(buffer, count);
        if (n > 0)
            samplePos_ += uint64_t(n);
        return n;
    }

    const int subLength = TrackData::subChannelLength(track_->subChannelType());
    int64_t delivered = 0;
    while (delivered < count) {
        // Stops at the next block border, because sub-channel bytes may sit between blocks. From
        // position 580, a request for 20 samples takes 8, reads and discards the 96 bytes if
        // present, then takes 12.
        int64_t d = int64_t(588 - samplePos_ % 588);
        if (d > count - delivered)
            d = count - delivered;
        if (readPieceData(buffer + delivered * 4, d * 4) < 0)
            return -1;
        samplePos_ += uint64_t(d);
        delivered += d;
        if (samplePos_ % 588 == 0 && subLength > 0 && samplePos_ < total) {
            uint8_t sub[96];
            if (readPieceData(sub, subLength) < 0)
                return -1;
        }
    }
    return delivered;
}
