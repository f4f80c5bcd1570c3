/*
 * Keeps a track's data as an owned, doubly linked chain of pieces and derives its length and
 * layout from that chain. appendPiece copies a piece in and runs update, which rebuilds padding,
 * length and piece positions; inserting or removing a link directly leaves these as they were
 * until the caller runs update. Start, end and index marks are checked against the current length,
 * and marks count from the start, so pieces come first, then the start, then the marks. The
 * zero-block encoders use none of this state and fill a buffer the caller provides.
 */
#include "engine/disc/Track.h"

#include "engine/core/Log.h"
#include "engine/encode/SectorEncoder.h"

#include <cstdint>
#include <cstring>

Track::Track(TrackData::Mode mode, TrackData::SubChannelMode subChannelType)
    : mode_(mode)
    , subChannelType_(subChannelType)
{
}

// Delegates to assignment, which first clears the chain; the null defaults of the piece pointers
// make that clearing a harmless no-op here.
Track::Track(const Track& other)
    : mode_(other.mode_)
    , subChannelType_(other.subChannelType_)
{
    *this = other;
}

Track& Track::operator=(const Track& other)
{
    // Without this test, clearPieces would delete the very pieces about to be copied.
    if (this == &other)
        return *this;
    clearPieces();
    mode_ = other.mode_;
    subChannelType_ = other.subChannelType_;
    sampleAddressed_ = other.sampleAddressed_;
    length_ = other.length_;
    start_ = other.start_;
    end_ = other.end_;
    // Each link is cloned, so both tracks own their chains. linkAfter overwrites the clone's
    // neighbour pointers and counts it, which is why pieceCount_ is not copied.
    for (const TrackDataChain* p = other.firstPiece_; p; p = p->next_)
        linkAfter(lastPiece_, new TrackDataChain(*p));
    indexCount_ = other.indexCount_;
    for (int i = 0; i < kMaxIndexMarks; ++i)
        indexMarks_[i] = other.indexMarks_[i];
    isrcValid_ = other.isrcValid_;
    std::memcpy(isrcCountry_, other.isrcCountry_, sizeof isrcCountry_);
    std::memcpy(isrcOwner_, other.isrcOwner_, sizeof isrcOwner_);
    std::memcpy(isrcYear_, other.isrcYear_, sizeof isrcYear_);
    std::memcpy(isrcSerial_, other.isrcSerial_, sizeof isrcSerial_);
    flags_ = other.flags_;
    cdText_ = other.cdText_;
    return *this;
}

Track::~Track()
{
    clearPieces();
}

void Track::clearPieces()
{
    TrackDataChain* p = firstPiece_;
    while (p) {
        TrackDataChain* next = p->next_;
        delete p;
        p = next;
    }
    firstPiece_ = lastPiece_ = nullptr;
    pieceCount_ = 0;
}

// Links after the given piece, or at the head for null. In an empty chain lastPiece_ is null, so
// appending after lastPiece_ also sets the head. The chain owns newPiece from here on.
void Track::linkAfter(TrackDataChain* piece, TrackDataChain* newPiece)
{
    newPiece->previous_ = piece;
    newPiece->next_ = piece ? piece->next_ : firstPiece_;
    if (newPiece->next_)
        newPiece->next_->previous_ = newPiece;
    else
        lastPiece_ = newPiece;
    if (piece)
        piece->next_ = newPiece;
    else
        firstPiece_ = newPiece;
    ++pieceCount_;
}

// Takes the piece out without deleting it; the caller must delete it or pass it on.
void Track::unlink(TrackDataChain* piece)
{
    if (piece->previous_)
        piece->previous_->next_ = piece->next_;
    else
        firstPiece_ = piece->next_;
    if (piece->next_)
        piece->next_->previous_ = piece->previous_;
    else
        lastPiece_ = piece->previous_;
    piece->next_ = piece->previous_ = nullptr;
    --pieceCount_;
}

uint64_t Track::blockLength() const
{
    if (sampleAddressed_ == 1)
        return MsfTime::kSamplesPerBlock;
    return uint64_t(TrackData::blockSize(mode_, subChannelType_));
}

int Track::appendPiece(const TrackData& piece)
{
    return appendPiece(TrackDataChain(true, piece));
}

int Track::appendPiece(const TrackDataChain& link)
{
    if (!link.isData())
        return 1;
    // The first piece fixes whether the track counts samples or bytes; -1 means nothing is fixed
    // yet, so either kind is accepted.
    if (sampleAddressed_ != -1 && sampleAddressed_ != int(link.sampleAddressed()))
        return 2;
    if (lastPiece_ && !lastPiece_->isData() && lastPiece_->mode() == link.mode()
        && lastPiece_->subChannelType() == link.subChannelType()) {
        TrackDataChain* padding = lastPiece_;
        unlink(padding);
        delete padding;
    }
    linkAfter(lastPiece_, new TrackDataChain(link));
    update();
    return 0;
}

int Track::setStart(MsfTime position)
{
    if (position.blocks() >= length_.blocks())
        return 1;
    start_ = position;
    return 0;
}

int Track::setEnd(MsfTime position)
{
    if (position.blocks() >= length_.blocks())
        return 1;
    if (position.blocks() == 0) {
        end_ = MsfTime();
        return 0;
    }
    // The end must lie after the start, since its index mark is the distance between them and a
    // mark at 0 is refused.
    if (position.blocks() <= start_.blocks())
        return 2;
    // With the range already checked, a result of 2 can only mean that a mark stands at this
    // offset, which serves just as well. Only a full table is an error, and end_ then keeps its
    // old value.
    if (insertIndexMark(position - start_) == 1)
        return 3;
    end_ = position;
    return 0;
}

int Track::appendIndexMark(MsfTime offset)
{
    if (indexCount_ >= kMaxIndexMarks)
        return 1;
    if (offset.blocks() >= length_.blocks() - start_.blocks())
        return 2;
    if (offset.blocks() == 0)
        return 3;
    if (indexCount_ > 0 && offset.blocks() <= indexMarks_[indexCount_ - 1].blocks())
        return 4;
    indexMarks_[indexCount_++] = offset;
    return 0;
}

int Track::insertIndexMark(MsfTime offset)
{
    if (indexCount_ > kMaxIndexMarks - 1)
        return 1;
    if (offset.blocks() >= length_.blocks() - start_.blocks() || offset.blocks() <= 0)
        return 2;
    // Finds the first mark not below the offset. With marks at 100 and 300 blocks, inserting 200
    // stops at slot 1, moves 300 to slot 2 and stores 200 between them.
    int pos = 0;
    while (pos < indexCount_ && indexMarks_[pos].blocks() < offset.blocks())
        ++pos;
    if (pos < indexCount_ && indexMarks_[pos].blocks() == offset.blocks())
        return 2;
    // Shifts from the top down so that no mark is overwritten before it has been moved.
    for (int i = indexCount_; i > pos; --i)
        indexMarks_[i] = indexMarks_[i - 1];
    indexMarks_[pos] = offset;
    ++indexCount_;
    return 0;
}

MsfTime Track::indexMark(int i) const
{
    if (i < 0 || i >= indexCount_)
        return MsfTime();
    return indexMarks_[i];
}

int Track::setIsrc(const char* text)
{
    if (!text || !*text) {
        isrcValid_ = false;
        return 0;
    }
    if (std::strlen(text) != 12)
        return 1;
    // The whole text is checked before any field is written, so a refused text leaves the previous
    // ISRC in place. The first five characters may be digits or capitals, the other seven must be
    // digits.
    for (int i = 0; i < 12; ++i) {
        char c = text[i];
        bool digit = c >= '0' && c <= '9';
        bool upper = c >= 'A' && c <= 'Z';
        if (i < 5 ? !(digit || upper) : !digit)
            return 1;
    }
    // DEABC0512345 splits into country DE, owner ABC, year 0 and 5, serial 1 2 3 4 5. Year and
    // serial hold digit values, not characters.
    std::memcpy(isrcCountry_, text, 2);
    std::memcpy(isrcOwner_, text + 2, 3);
    for (int i = 0; i < 2; ++i)
        isrcYear_[i] = uint8_t(text[5 + i] - '0');
    for (int i = 0; i < 5; ++i)
        isrcSerial_[i] = uint8_t(text[7 + i] - '0');
    isrcValid_ = true;
    return 0;
}

std::string Track::isrc() const
{
    if (!isrcValid_)
        return {};
    // The character fields have no terminating null, so their lengths must be given.
    std::string s(isrcCountry_, 2);
    s.append(isrcOwner_, 3);
    for (uint8_t d : isrcYear_)
        s += char('0' + d);
    for (uint8_t d : isrcSerial_)
        s += char('0' + d);
    return s;
}

bool Track::hasPadding() const
{
    for (const TrackDataChain* p = firstPiece_; p; p = p->next_)
        if (!p->isData())
            return true;
    return false;
}

const TrackDataChain* Track::findPieceAt(uint64_t position) const
{
    if (position >= uint64_t(length_.blocks()) * blockLength())
        return nullptr;
    const TrackDataChain* found = nullptr;
    // Positions ascend along the chain, so the last piece starting at or before the position holds
    // it. With pieces at 0 and 1000, position 999 finds the first and 1000 the second.
    for (const TrackDataChain* p = firstPiece_; p; p = p->next_) {
        if (p->position() > position)
            break;
        found = p;
    }
    return found;
}

// The piece must belong to this track's chain, because its links are changed through the const
// pointer.
void Track::insertPieceAfter(const TrackDataChain* piece, TrackDataChain* newPiece)
{
    if (!newPiece)
        return;
    linkAfter(const_cast<TrackDataChain*>(piece), newPiece);
    checkConsistency();
}

TrackDataChain* Track::removePiece(const TrackDataChain* piece)
{
    if (!piece)
        return nullptr;
    auto* p = const_cast<TrackDataChain*>(piece);
    unlink(p);
    checkConsistency();
    return p;
}

void Track::update()
{
    // Padding is made anew for the pieces as they stand.
    for (TrackDataChain* p = firstPiece_; p;) {
        // Fetched first, because unlink clears the piece's own links and the piece is then
        // deleted.
        TrackDataChain* next = p->next_;
        if (!p->isData()) {
            unlink(p);
            delete p;
        }
        p = next;
    }

    // Forgotten here so that the first remaining piece decides the addressing again; an empty
    // track ends at -1 with length 0.
    sampleAddressed_ = -1;
    int64_t totalBlocks = 0;
    TrackDataChain* p = firstPiece_;
    while (p) {
        const TrackData::Mode runMode = p->mode();
        const TrackData::SubChannelMode runSub = p->subChannelType();
        if (sampleAddressed_ == -1)
            sampleAddressed_ = p->sampleAddressed() ? 1 : 0;
        else if (sampleAddressed_ != int(p->sampleAddressed()))
            logMessage(logWARN, "Track::update", "mixed audio cut mode.");
        const uint64_t blockLen = sampleAddressed_ == 1 ? MsfTime::kSamplesPerBlock
                                                        : uint64_t(TrackData::blockSize(runMode, runSub));

        uint64_t runTotal = 0;
        TrackDataChain* last = p;
        // Gathers neighbouring pieces of the same mode and sub-channel type into one run. Only the
        // run as a whole must fill its blocks, so pieces within it join without a gap.
        for (; p && p->mode() == runMode && p->subChannelType() == runSub; p = p->next_) {
            runTotal += p->length();
            last = p;
        }
        if (blockLen > 0 && runTotal % blockLen != 0) {
            // A run of 1000 samples fills one block of 588 and 412 of the next, so 176 samples of
            // padding bring it to 1176, exactly two blocks.
            uint64_t pad = blockLen - runTotal % blockLen;
            TrackData padding = sampleAddressed_ == 1 ? TrackData(pad) : TrackData(runMode, runSub, pad);
            // p already points past the run, so the new padding link is not visited by this loop.
            linkAfter(last, new TrackDataChain(false, padding));
            runTotal += pad;
        }
        if (blockLen > 0)
            totalBlocks += int64_t(runTotal / blockLen);
    }

    length_ = MsfTime(totalBlocks > INT32_MAX ? INT32_MAX : int32_t(totalBlocks));
    // Positions are running sums in piece units and include the padding just added; findPieceAt
    // depends on them.
    uint64_t position = 0;
    for (TrackDataChain* q = firstPiece_; q; q = q->next_) {
        q->position_ = position;
        position += q->length();
    }
    // A start that no longer lies inside the track falls back to 0, keeping the rule that setStart
    // enforces.
    if (start_.blocks() >= length_.blocks())
        start_ = MsfTime();
}

int Track::check(int trackNumber) const
{
    int result = 0;
    // The pre-gap does not count towards the minimum, so it is taken off the length first.
    if (length_.blocks() - start_.blocks() < 4 * MsfTime::kBlocksPerSecond) {
        logMessage(logERR, "Track::check", "Track %d: Length is shorter than 4 seconds.", trackNumber);
        result = 1;
    }
    for (const TrackDataChain* p = firstPiece_; p; p = p->next_)
        result |= p->check(trackNumber);
    return result;
}

// Walks forward and compares back links, last pointer and count with what it meets. It only logs
// and repairs nothing.
void Track::checkConsistency() const
{
    static const char* const where = "Track::checkConsistency";
    const TrackDataChain* previous = nullptr;
    int count = 0;
    for (const TrackDataChain* p = firstPiece_; p; p = p->next_) {
        if (p->previous_ != previous)
            logMessage(logDEBUG, where, "wrong pred pointer.");
        previous = p;
        ++count;
    }
    if (previous != lastPiece_)
        logMessage(logDEBUG, where, "wrong last pointer.");
    if (count != pieceCount_)
        logMessage(logDEBUG, where, "wrong sub track counter.");
}

void Track::print(std::ostream& out, const std::string& tocFolder) const
{
    out << "TRACK " << TrackData::modeName(mode_);
    const char* sub = TrackData::subChannelName(subChannelType_);
    if (sub && *sub)
        out << ' ' << sub;
    out << "\n";
    if (!copyPermitted())
        out << "NO ";
    out << "COPY\n";
    if (mode_ == TrackData::AUDIO) {
        if (!preEmphasis())
            out << "NO ";
        out << "PRE_EMPHASIS\n";
        out << (fourChannelAudio() ? "FOUR_CHANNEL_AUDIO\n" : "TWO_CHANNEL_AUDIO\n");
        if (isrcValid_)
            out << "ISRC \"" << isrc() << "\"\n";
        cdText_.print(true, out);
    }
    for (const TrackDataChain* p = firstPiece_; p; p = p->next_) {
        p->print(out, tocFolder);
        out << "\n";
    }
    // A start of 0 is the default and gets no line. The end has no line of its own, but setEnd has
    // put it among the index marks.
    if (start_.blocks() != 0)
        out << "START " << start_.text() << "\n";
    for (int i = 0; i < indexCount_; ++i)
        out << "INDEX " << indexMarks_[i].text() << "\n";
}

// The buffer must hold a full block plus the sub-channel bytes of the given type. An unknown
// encoding mode is logged and leaves the buffer untouched.
void Track::encodeZeroData(int encodingMode, int mode, int subChannelType, int32_t address, uint8_t* buffer)
{
    const int subLength = TrackData::subChannelLength(subChannelType);
    if (encodingMode == 0) {
        // The whole sector is zeroed before encoding, since encodeZeroSector expects empty user
        // data. Audio needs nothing more, as silence is all zeros.
        std::memset(buffer, 0, size_t(MsfTime::kAudioBlockBytes + subLength));
        if (mode != TrackData::AUDIO)
            encodeZeroSector(mode, address, buffer);
        return;
    }
    if (encodingMode != 1) {
        logMessage(logERR, "Track::encodeZeroData", "Illegal sector encoding mode.");
        return;
    }
    switch (mode) {
    case TrackData::AUDIO:
        std::memset(buffer, 0, size_t(2352 + subLength));
        break;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        std::memset(buffer, 0, size_t(2048 + subLength));
        break;
    case TrackData::MODE2_FORM2:
        std::memset(buffer, 0, size_t(2336 + subLength));
        // Cooked Form 2 blocks begin with the subheader, stored as two equal 4-byte copies; the
        // Form 2 bit goes into the third byte of each.
        buffer[2] = 0x20;
        buffer[6] = 0x20;
        break;
    default:
        std::memset(buffer, 0, size_t(2336 + subLength));
        break;
    }
}

void Track::encodeZeroSector(int mode, int32_t address, uint8_t* sector)
{
    const SectorEncoder encoder;
    switch (mode) {
    case TrackData::MODE0:
        encoder.encodeMode0Sector(address, sector);
        break;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        encoder.encodeMode1Sector(address, sector);
        break;
    case TrackData::MODE2:
    case TrackData::MODE2_RAW:
        encoder.encodeMode2Sector(address, sector);
        break;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM_MIX:
        encoder.encodeMode2Form1Sector(address, sector);
        break;
    case TrackData::MODE2_FORM2:
        // The same two subheader bytes as in a cooked block, 16 bytes further on because sync and
        // header come first. They are set before the encoder runs so that it works on the finished
        // subheader.
        sector[18] = 0x20;
        sector[22] = 0x20;
        encoder.encodeMode2Form2Sector(address, sector);
        break;
    default:
        return;
    }
    // Scrambling comes last, as it must cover the completed sector; a mode not listed above
    // returns earlier and stays as it was.
    encoder.scrambleSector(sector);
}
