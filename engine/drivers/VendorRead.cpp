// Reading helpers shared by the vendor drivers: data sectors through READ(10) of 2340-byte
// blocks, the raw toc with the vendor bits, catalog and ISRC from READ SUB-CHANNEL, and the
// per-track pass that precedes reading audio.
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/scsi/ScsiDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The sync pattern that opens a raw data sector. The 2340-byte blocks come without it, so the raw
// modes put it back: 12 + 2340 = 2352.
const unsigned char kSync[12] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };

// Whether a block found with mode `found` may be delivered for a request of `wanted`.
bool accepts(TrackData::Mode wanted, TrackData::Mode found)
{
    if (found == wanted)
        return true;
    // The mixed and raw requests cover several sector modes: MODE2_RAW takes a MODE2_FORM1 block.
    // A request for a plain mode takes an exact match only, so MODE1 never takes MODE2.
    switch (wanted) {
    case TrackData::MODE2_FORM_MIX:
        return found == TrackData::MODE2_FORM1 || found == TrackData::MODE2_FORM2;
    case TrackData::MODE1_RAW:
        return found == TrackData::MODE1;
    case TrackData::MODE2_RAW:
        return found == TrackData::MODE2 || found == TrackData::MODE2_FORM1
            || found == TrackData::MODE2_FORM2;
    default:
        return false;
    }
}

} // namespace

// Returns the number of leading blocks that match the mode, which may be less than count, or 0 if
// none can be had. -2 reports a medium error with one of two sense codes, and -1 other read
// failures. illegalModeAscs lists the additional sense codes by which this drive reports a block
// of another mode.
long CdrDriverRead::readTrackData2340(const char* where, TrackData::Mode mode, long lba, long count,
    unsigned char* buffer, const unsigned char* illegalModeAscs, int ascCount, bool logStop)
{
    constexpr long kBlock = 2340;
    if (setBlockSize(kBlock) != 0)
        return 0;
    // A 65536-byte transfer buffer holds 28 blocks, so a request for 40 is cut to 28.
    count = std::min(count, long(transferBuffer_.size()) / kBlock);
    unsigned char* data = transferBuffer_.data();
    // Each pass asks again from the same lba with one block less. If the mode changes after 7 of
    // 10 blocks, the requests are for 10, 9, 8 and then 7; a change at the very first block ends
    // at 0.
    for (;;) {
        if (count <= 0)
            return 0;
        unsigned char cdb[10] = { 0x28 };
        putBigEndian32(cdb + 2, lba);
        putBigEndian16(cdb + 7, count);
        // Keeps bytes of an earlier read from passing for sectors if the drive transfers less than
        // was asked.
        std::memset(data, 0, size_t(count * kBlock));
        const int result = sendCmd(cdb, 10, nullptr, 0, data, int(count * kBlock), 0);
        if (result == 0)
            break;
        // Result 1 is handled as a failure without sense data to look at; other failures are
        // sorted by their sense below.
        if (result == 1 || !device_) {
            logMessage(logERR, where, "Read error at LBA %ld, len %ld", lba, count);
            return -1;
        }
        int senseLength = 0;
        const unsigned char* sense = device_->senseData(&senseLength);
        // The additional sense code is byte 12, so at least 13 bytes are needed.
        if (!sense || senseLength < 13) {
            device_->printError();
            return -1;
        }
        const int key = sense[2] & 0x0F;
        const int asc = sense[12];
        if (key == 5
            && std::find(illegalModeAscs, illegalModeAscs + ascCount, asc) != illegalModeAscs + ascCount) {
            --count; // a block of another mode within the request: ask for fewer
            continue;
        }
        // Sense key 3 is a medium error, kept apart from other failures so that the caller can
        // react to an unreadable spot.
        if (key == 3 && (asc == 0x02 || asc == 0x11))
            return -2;
        device_->printError();
        return -1;
    }

    long delivered = 0;
    for (long i = 0; i < count; ++i) {
        const unsigned char* block = data + i * kBlock;
        const TrackData::Mode found = sectorMode(block);
        // Stops at the first foreign block; the blocks before it are already copied and counted.
        if (!accepts(mode, found)) {
            if (logStop)
                logMessage(logDEBUG, where,
                    "Stopped because sector with not matching mode %s found. %02x %02x %02x %02x %02x %02x "
                    "%02x "
                    "%02x %02x %02x %02x %02x",
                    TrackData::modeName(found), block[0], block[1], block[2], block[3], block[4], block[5],
                    block[6], block[7], block[8], block[9], block[10], block[11]);
            break;
        }
        // Without a buffer the blocks are only checked and counted. Offset 4 skips the sector
        // header, offset 12 also the 8-byte subheader. MODE2 and the form mix keep the subheader,
        // hence 2340 - 4 = 2336 bytes.
        if (buffer) {
            switch (mode) {
            case TrackData::MODE1:
                std::memcpy(buffer, block + 4, 2048);
                buffer += 2048;
                break;
            case TrackData::MODE2_FORM1:
                std::memcpy(buffer, block + 12, 2048);
                buffer += 2048;
                break;
            case TrackData::MODE2_FORM2:
                std::memcpy(buffer, block + 12, 2324);
                buffer += 2324;
                break;
            case TrackData::MODE1_RAW:
            case TrackData::MODE2_RAW:
                std::memcpy(buffer, kSync, 12);
                std::memcpy(buffer + 12, block, kBlock);
                buffer += 2352;
                break;
            case TrackData::MODE2:
            case TrackData::MODE2_FORM_MIX:
                std::memcpy(buffer, block + 4, 2336);
                buffer += 2336;
                break;
            case TrackData::AUDIO:
            case TrackData::MODE0:
                logMessage(logIntErr, where, "Illegal mode.");
                return 0;
            }
        } else if (mode == TrackData::AUDIO || mode == TrackData::MODE0) {
            logMessage(logIntErr, where, "Illegal mode.");
            return 0;
        }
        ++delivered;
    }
    return delivered;
}

// Asks twice: first for the 4-byte head to learn the length, then for the whole toc. The caller
// owns the returned array and must free it with delete[]. A null result leaves *count at 0.
CdRawTocEntry* CdrDriverRead::readRawTocVendor(const char* where, int session, int* count, bool withMsf)
{
    *count = 0;
    unsigned char cdb[10] = { 0x43 };
    cdb[6] = static_cast<unsigned char>(session);
    cdb[9] = 0x80;
    unsigned char head[4] = {};
    putBigEndian16(cdb + 7, 4);
    if (sendCmd(cdb, 10, nullptr, 0, head, 4, 1) != 0) {
        logMessage(logERR, where, "Cannot read raw disc toc.");
        return nullptr;
    }
    // The length field does not count its own two bytes: a value of 145 means 147 bytes in all.
    const long length = getBigEndian16(head) + 2;
    logMessage(logDEBUG, where, "Raw toc data len: %ld", length);
    if (length < 4)
        return nullptr;
    std::vector<unsigned char> data(size_t(length), 0);
    putBigEndian16(cdb + 7, length);
    if (sendCmd(cdb, 10, nullptr, 0, data.data(), int(length), 1) != 0) {
        logMessage(logERR, where, "Cannot read raw disc toc.");
        return nullptr;
    }
    // The second answer's length may differ from the first; never look past either.
    const long received = std::min(length, getBigEndian16(data.data()) + 2);
    // Four bytes of head, then 11 per entry: 147 bytes give 143 / 11 = 13 entries. A partial entry
    // at the end is dropped.
    const int entries = int(std::max(0L, received - 4) / 11);
    if (entries == 0)
        return nullptr;
    auto* toc = new CdRawTocEntry[size_t(entries)];
    for (int i = 0; i < entries; ++i) {
        const unsigned char* d = data.data() + 4 + 11 * i;
        CdRawTocEntry& e = toc[i];
        e.session = d[0];
        e.adrCtl = d[1];
        e.point = d[3];
        if (withMsf) {
            e.min = d[4];
            e.sec = d[5];
            e.frame = d[6];
        }
        e.pmin = d[8];
        e.psec = d[9];
        e.pframe = d[10];
    }
    *count = entries;
    return toc;
}

// Returns 1 when a catalog number was found and accepted by the toc, otherwise 0, also when the
// command fails. readIsrcSubChannel has the opposite sense, with 0 for success.
int CdrDriverRead::readCatalogSubChannel(const char* where, Toc* toc)
{
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x02 };
    cdb[8] = 48;
    unsigned char data[48] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 48, 1) != 0) {
        logMessage(logERR, where, "Cannot read sub channel data.");
        return 0;
    }
    // The top bit of byte 8 marks the number as valid; 13 digits follow it, and the zeroed 14th
    // byte ends the string.
    if (!(data[8] & 0x80))
        return 0;
    char catalog[14] = {};
    std::memcpy(catalog, data + 9, 13);
    return toc && toc->setCatalog(catalog) == 0 ? 1 : 0;
}

// isrc must have room for 13 bytes. A disc without a code also returns 0 and leaves isrc
// untouched, so the caller has to clear it beforehand.
int CdrDriverRead::readIsrcSubChannel(const char* where, int trackNr, char* isrc)
{
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x03 };
    cdb[6] = static_cast<unsigned char>(trackNr);
    cdb[8] = 48;
    unsigned char data[48] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 48, 1) != 0) {
        logMessage(logWARN, where, "Cannot read ISRC code.");
        return 1;
    }
    if (data[8] & 0x80) {
        std::memcpy(isrc, data + 9, 12);
        isrc[12] = 0;
    }
    return 0;
}

// infos is indexed from 0, while track numbers start at 1. Unless fastToc_ is set, an index search
// also reads infos[lastTrack + 1].start as the end of the last track, so that entry must exist.
int CdrDriverRead::analyzeAudioTracks(ReadProgressRange* range, int firstTrack, int lastTrack,
    TrackReadInfo* infos, bool searchIndexes, const char* where)
{
    logMessage(logDEBUG, where, "Analyzing...");
    const int trackCount = range && range->trackCount > 0 ? range->trackCount : lastTrack - firstTrack + 1;
    for (int i = firstTrack; i <= lastTrack; ++i) {
        TrackReadInfo& info = infos[i];
        const int t = i + 1;
        logMessage(logINFO, where, "Track %d...", t);
        // Progress is in thousandths: the third of four tracks starts at 2 * 1000 / 4 = 500 and
        // ends at 750.
        postReadProgress(1, trackCount, t, 0, (i - firstTrack) * 1000 / std::max(1, trackCount));
        if (searchIndexes) {
            // The fast way skips the scan, so no indexes are found and the next track's pre-gap
            // counts as 0.
            if (fastToc_) {
                info.indexCnt = 0;
                if (i < lastTrack)
                    infos[i + 1].pregap = 0;
            } else {
                if (info.pregap > 0)
                    logMessage(
                        logDEBUG, where, "Found pre-gap: %s", MsfTime(int32_t(info.pregap)).text().c_str());
                long end = infos[i + 1].start;
                // Before a track of another mode the last 150 blocks are left out of the audio
                // search.
                if (i < lastTrack && infos[i + 1].mode != info.mode)
                    end -= 150;
                MsfTime positions[TrackReadInfo::kMaxIndexCount];
                int indexCount = 0;
                long pregap = 0;
                char isrc[13] = {};
                unsigned char ctl = 0;
                if (analyzeTrackSearch(
                        TrackData::AUDIO, t, info.start, end, positions, &indexCount, &pregap, isrc, &ctl)
                    != 0)
                    return 1;
                // The count is used to index fixed arrays, so it is held to their size.
                info.indexCnt = std::clamp(indexCount, 0, int(TrackReadInfo::kMaxIndexCount));
                for (int k = 0; k < info.indexCnt; ++k)
                    info.index[k] = positions[k].blocks();
                // The gap found at the end of this track belongs to the next one, whose pass reads
                // it; the tracks must therefore run in ascending order.
                if (i < lastTrack)
                    infos[i + 1].pregap = pregap;
            }
        }
        // Cleared first because a read may succeed without storing a code. A failed ISRC read does
        // not stop the pass.
        std::memset(info.isrcCode, 0, sizeof info.isrcCode);
        if (readIsrc(t, info.isrcCode) == 0 && info.isrcCode[0])
            logMessage(logDEBUG, where, "Found ISRC code.");
        postReadProgress(1, trackCount, t, 1000, (i - firstTrack + 1) * 1000 / std::max(1, trackCount));
    }
    logMessage(logDEBUG, where, "Reading...");
    return 0;
}
