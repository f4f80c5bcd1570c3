#include "engine/encode/PQChannelEncoder.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char* const kSetWhere = "PQChannelEncoder::setCueSheet";
constexpr int kLeadOut = 0xAA;
constexpr int32_t kLeadInLbaBase = 450150; // 100 minutes plus 150 blocks
} // namespace

int PQChannelEncoder::setCueSheet(const SubChannel* prototype, int discType, const uint8_t* cueSheet,
    int length, const MsfTime& leadInStart)
{
    ready_ = false;
    switch (discType) {
    case 0x00:
        discTypeCode_ = 0;
        break;
    case 0x10:
        discTypeCode_ = 10;
        break;
    case 0x20:
        discTypeCode_ = 20;
        break;
    default:
        logMessage(logIntErr, kSetWhere, "Illegal disc type.");
        return 1;
    }
    if (length < 0 || length % 8 != 0 || (length > 0 && !cueSheet)) {
        logMessage(logIntErr, kSetWhere, "Illegal cue sheet length.");
        return 1;
    }
    if (!prototype) {
        logMessage(logIntErr, kSetWhere, "No sub-channel record to make records from.");
        return 1;
    }

    cueSheet_.assign(cueSheet, cueSheet + length);
    cueSheet_.resize(size_t(length) + 8, 0);
    entryCount_ = length / 8;
    catalogRecord_ = prototype->makeOfMode(SubChannel::QMODE2);
    isrcRecord_ = prototype->makeOfMode(SubChannel::QMODE3);
    positionRecord_ = prototype->makeOfMode(SubChannel::QMODE1_DATA);

    if (checkCueSheet())
        return 1;

    tocRecords_.clear();
    for (int i = leadInEntry_; i < entryCount_; ++i) {
        const Entry e = entry(i);
        if (e.adr() != 1 || e.tno() < 1 || e.tno() > 99 || e.index() != 1)
            continue;
        auto r = prototype->makeOfMode(SubChannel::QMODE1_TOC);
        r->setControl(e.control());
        r->setPoint(e.tno());
        r->setPMinute(e.bytes[5]);
        r->setPSecond(e.bytes[6]);
        r->setPFrame(e.bytes[7]);
        tocRecords_.push_back(std::move(r));
    }
    auto a0 = prototype->makeOfMode(SubChannel::QMODE1_TOC);
    a0->setControl(firstTrackCtl_ & 0xF0);
    a0->setPoint(0xA0);
    a0->setPMinute(firstTrack_);
    a0->setPSecond(discTypeCode_);
    auto a1 = prototype->makeOfMode(SubChannel::QMODE1_TOC);
    a1->setControl(lastTrackCtl_ & 0xF0);
    a1->setPoint(0xA1);
    a1->setPMinute(lastTrack_);
    auto a2 = prototype->makeOfMode(SubChannel::QMODE1_TOC);
    a2->setControl(leadOutCtl_ & 0xF0);
    a2->setPoint(0xA2);
    a2->setPMinute(leadOutStart_.minute());
    a2->setPSecond(leadOutStart_.second());
    a2->setPFrame(leadOutStart_.frame());
    tocRecords_.push_back(std::move(a0));
    tocRecords_.push_back(std::move(a1));
    tocRecords_.push_back(std::move(a2));

    relativeCounter_ = 0;
    currentLba_ = leadInStart.blocks() - kLeadInLbaBase;
    isrcPresent_ = catalogPending_ = isrcPending_ = false;
    tocIndex_ = tocRepeat_ = 0;
    currentEntry_ = leadInEntry_;
    nextEntryLba_ = entry(nextPositionEntry(leadInEntry_)).msf() - 150;
    nextTrackStartLba_ = entry(trackStartEntry(firstTrack_)).msf() - 150;
    ready_ = true;
    return 0;
}

int PQChannelEncoder::checkCueSheet()
{
    firstTrack_ = lastTrack_ = 0;
    firstTrackCtl_ = lastTrackCtl_ = leadOutCtl_ = 0;
    leadOutStart_ = MsfTime();
    leadInEntry_ = -1;
    catalogPresent_ = false;
    bool haveTrack = false;
    bool havePrevious = false;
    int32_t previousStart = 0;

    for (int i = 0; i < entryCount_;) {
        const Entry e = entry(i);
        if (e.adr() == 2) {
            if (i != 0) {
                logMessage(logIntErr, kSetWhere, "Catalog number must be first cue sheet entry.");
                return 1;
            }
            const Entry second = entry(i + 1); // the zero entry when there is none
            if (second.adr() != 2) {
                logMessage(logIntErr, kSetWhere, "Missing second catalog number entry.");
                return 1;
            }
            char digits[13];
            std::memcpy(digits, e.bytes + 1, 7);
            std::memcpy(digits + 7, second.bytes + 1, 6);
            catalogRecord_->setCatalog(digits);
            catalogPresent_ = true;
            i += 2;
            continue;
        }
        if (e.adr() == 3) {
            if (entry(i + 1).adr() != 3) {
                logMessage(logIntErr, kSetWhere, "Missing second ISRC code entry.");
                return 1;
            }
            i += 2;
            continue;
        }
        if (e.adr() != 1) {
            logMessage(logIntErr, kSetWhere, "Illegal adr field at cue sheet entry: %d.", i);
            return 1;
        }
        if (e.bytes[5] >= 100 || e.bytes[6] >= 60 || e.bytes[7] > 74) {
            logMessage(logIntErr, kSetWhere, "Illegal time field value at cue sheet entry: %d", i);
            return 1;
        }
        const int tno = e.tno();
        if (tno == 0) {
            if (!(i == 0 || (i == 2 && catalogPresent_))) {
                logMessage(logIntErr, kSetWhere, "Illegal track number at cue sheet entry: %d", i);
                return 1;
            }
            leadInEntry_ = i;
        } else if (tno == kLeadOut) {
            if (i != entryCount_ - 1) {
                logMessage(logIntErr, kSetWhere, "Illegal track number at cue sheet entry: %d", i);
                return 1;
            }
            leadOutStart_ = MsfTime(e.msf());
            leadOutCtl_ = e.bytes[0];
        } else if (tno >= 100) {
            logMessage(logIntErr, kSetWhere, "Illegal track number at cue sheet entry: %d", i);
            return 1;
        } else {
            if (!haveTrack) {
                firstTrack_ = tno;
                firstTrackCtl_ = e.bytes[0];
                haveTrack = true;
            } else if (tno != lastTrack_ && tno != lastTrack_ + 1) {
                logMessage(logIntErr, kSetWhere, "Wrong track number sequence at cue sheet entry: %d", i);
                return 1;
            }
            lastTrack_ = tno;
            lastTrackCtl_ = e.bytes[0];
        }
        if (tno != 0) {
            if (havePrevious && e.msf() <= previousStart) {
                logMessage(logIntErr, kSetWhere, "Time field does not increase at cue sheet entry: %d", i);
                return 1;
            }
            previousStart = e.msf();
            havePrevious = true;
        }
        ++i;
    }

    if (leadInEntry_ < 0) {
        logMessage(logIntErr, kSetWhere, "Cue sheet contains no lead-in entry.");
        return 1;
    }
    if (leadOutStart_.blocks() == 0) {
        logMessage(logIntErr, kSetWhere, "Cue sheet contains no lead-out entry.");
        return 1;
    }
    if (!haveTrack) {
        logMessage(logIntErr, kSetWhere, "Cue sheet contains no data track.");
        return 1;
    }
    // The lead-in table of contents holds one record per track start.
    for (int tno = firstTrack_; tno <= lastTrack_; ++tno) {
        int starts = 0;
        for (int i = 0; i < entryCount_; ++i) {
            const Entry e = entry(i);
            starts += e.adr() == 1 && e.tno() == tno && e.index() == 1;
        }
        if (starts != 1) {
            logMessage(logIntErr, kSetWhere, "Cue sheet needs exactly one index 1 entry for track %d.", tno);
            return 1;
        }
    }
    return 0;
}

int PQChannelEncoder::nextPositionEntry(int i) const
{
    for (int j = i + 1; j < entryCount_; ++j)
        if (entry(j).adr() == 1)
            return j;
    return entryCount_;
}

int PQChannelEncoder::nextTrackStartEntry(int i) const
{
    const int tno = entry(i).tno();
    for (int j = i + 1; j < entryCount_; ++j) {
        const Entry e = entry(j);
        if (e.adr() == 1 && (e.tno() == kLeadOut || (e.tno() != tno && e.index() == 1)))
            return j;
    }
    return entryCount_;
}

int PQChannelEncoder::trackStartEntry(int tno) const
{
    for (int j = 0; j < entryCount_; ++j) {
        const Entry e = entry(j);
        if (e.adr() == 1 && e.tno() == tno && e.index() == 1)
            return j;
    }
    return entryCount_;
}

void PQChannelEncoder::changeEntry()
{
    const int next = nextPositionEntry(currentEntry_);
    const Entry n = entry(next);
    if (n.tno() != entry(currentEntry_).tno()) {
        isrcPresent_ = false;
        for (int j = currentEntry_ + 1; j < entryCount_; ++j) {
            const Entry e = entry(j);
            if (e.adr() != 3)
                continue;
            if (e.bytes[1] == n.tno()) {
                char code[12];
                std::memcpy(code, e.bytes + 2, 6);
                std::memcpy(code + 6, entry(j + 1).bytes + 2, 6);
                isrcRecord_->setIsrc(code);
                isrcPresent_ = true;
            }
            break;
        }
        isrcPending_ = false;
        // Entering a pre-gap, the relative time counts up to 0 at index 1.
        relativeCounter_
            = (n.index() != 0 || n.tno() == kLeadOut) ? 0 : n.msf() - entry(trackStartEntry(n.tno())).msf();
    }
    currentEntry_ = next;
    positionRecord_->setControl(n.control());
    positionRecord_->setTrackNumber(n.tno());
    positionRecord_->setIndexNumber(n.index());
    if (catalogPresent_)
        catalogRecord_->setControl(n.control());
    if (isrcPresent_)
        isrcRecord_->setControl(n.control());
    if (n.tno() == kLeadOut)
        return;
    nextEntryLba_ = entry(nextPositionEntry(next)).msf() - 150;
    if (n.index() == 1)
        nextTrackStartLba_ = entry(nextTrackStartEntry(next)).msf() - 150;
}

void PQChannelEncoder::encodeBlock(uint8_t* out)
{
    bool entryChange = false;
    if (currentLba_ == nextEntryLba_ && entry(currentEntry_).tno() != kLeadOut) {
        changeEntry();
        entryChange = true;
    }

    SubChannel* record;
    if (entry(currentEntry_).tno() == 0) {
        record = tocRecords_[size_t(tocIndex_)].get();
        const MsfTime running(relativeCounter_);
        record->setMinute(running.minute());
        record->setSecond(running.second());
        record->setFrame(running.frame());
        if (++tocRepeat_ == 3) {
            tocRepeat_ = 0;
            if (++tocIndex_ == int(tocRecords_.size()))
                tocIndex_ = 0;
        }
    } else {
        record = positionRecord_.get();
        const int absoluteFrame = MsfTime(currentLba_ + 150).frame();
        if (catalogPresent_ && (catalogPending_ || currentLba_ % 90 == 0)) {
            if (entryChange) {
                catalogPending_ = true;
            } else {
                catalogPending_ = false;
                catalogRecord_->setAbsFrame(absoluteFrame);
                record = catalogRecord_.get();
            }
        }
        if (isrcPresent_ && (isrcPending_ || currentLba_ % 90 == 50 || currentLba_ % 90 == -40)) {
            if (entryChange) {
                isrcPending_ = true;
            } else {
                isrcPending_ = false;
                isrcRecord_->setAbsFrame(absoluteFrame);
                record = isrcRecord_.get();
            }
        }
        if (record == positionRecord_.get()) {
            const MsfTime relative(std::abs(relativeCounter_));
            const MsfTime absolute(currentLba_ + 150);
            record->setMinute(relative.minute());
            record->setSecond(relative.second());
            record->setFrame(relative.frame());
            record->setAbsMinute(absolute.minute());
            record->setAbsSecond(absolute.second());
            record->setAbsFrame(absolute.frame());
        }
        // On through pauses and the 150 blocks before a track start, off within tracks and
        // the first lead-out blocks, then blinking in runs of 19 blocks.
        bool p;
        if (relativeCounter_ <= 0)
            p = true;
        else if (nextTrackStartLba_ - 150 <= currentLba_ && currentLba_ <= nextTrackStartLba_)
            p = true;
        else if (currentLba_ < leadOutStart_.blocks())
            p = false;
        else
            p = (relativeCounter_ - 150) % 38 < 19;
        record->setPChannel(p);
    }

    ++currentLba_;
    ++relativeCounter_;
    record->computeCrc();
    std::memcpy(out, record->data(), size_t(record->dataLength()));
}

int PQChannelEncoder::encode(int32_t lba, uint8_t* buffer, int count)
{
    static const char* const where = "PQChannelEncoder::encode";
    if (!ready_) {
        logMessage(logIntErr, where, "No cue sheet set.");
        return 1;
    }
    if (lba != currentLba_) {
        logMessage(logIntErr, where, "Sub-channel data for block %d requested, expected block %d.", int(lba),
            int(currentLba_));
        return 1;
    }
    if (count < 0 || (count > 0 && !buffer)) {
        logMessage(logIntErr, where, "Illegal block count %d.", count);
        return 1;
    }
    const size_t recordLength = size_t(positionRecord_->dataLength());
    for (int k = 0; k < count; ++k)
        encodeBlock(buffer + recordLength * size_t(k));
    return 0;
}
