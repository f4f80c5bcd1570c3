// What the toc does not tell about a track: its data mode, index marks, the next track's
// pre-gap, ISRC and control nibble from the sub-channel, unreadable blocks at the end of a
// data track, and the disc's catalog number.
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Finds out by reading the disc what a track contains and where its parts begin. For single
// sectors, getTrackMode reads one from its header on and this method classifies it. Positions are
// found in two ways: findIndex and dataTrackPregap bisect with one-block queries, while
// analyzeTrackScan and readCatalogScan walk through Q sub-channels in runs of scanRecordCount_
// blocks and use just the records that pass their checks. analyzeDataTrack instead reads the main
// data until the drive delivers less than asked. The track analyses clear their results first, so
// a zero or empty result means nothing was found.
TrackData::Mode CdrDriverRead::sectorMode(const unsigned char* buf)
{
    // The buffer starts at the sector header, without the sync pattern: three address bytes, then
    // the mode byte.
    switch (buf[3]) {
    case 1:
        return TrackData::MODE1;
    case 2: {
        // XA sectors store their four-byte sub-header twice. If the copies differ, the bytes are
        // ordinary user data and the sector is plain mode 2.
        const unsigned char* first = buf + 4;
        const unsigned char* second = buf + 8;
        if (first[0] != second[0] || first[1] != second[1] || first[2] != second[2] || first[3] != second[3])
            return TrackData::MODE2;
        // Bit 0x20 of the third byte, the submode, marks form 2. Sub-headers 00 00 08 00 give form
        // 1, 00 00 20 00 give form 2.
        return (first[2] & 0x20) ? TrackData::MODE2_FORM2 : TrackData::MODE2_FORM1;
    }
    default:
        return TrackData::MODE0;
    }
}

// Returns MODE0 for a failed read as well as for a sector without a usable mode, so callers cannot
// tell the two apart from the result. 2340 bytes are a raw sector of 2352 without its 12 sync
// bytes, which puts the header first as sectorMode expects.
TrackData::Mode CdrDriverRead::getTrackMode(int, long start)
{
    static const char* const where = "CdrDriverRead::getTrackMode";
    if (setBlockSize(2340) != 0)
        return TrackData::MODE0;
    unsigned char cdb[10] = { 0x28 };
    putBigEndian32(cdb + 2, start);
    putBigEndian16(cdb + 7, 1);
    unsigned char* data = transferBuffer_.data();
    const bool read = sendCmd(cdb, 10, nullptr, 0, data, 2340, 1) == 0;
    // The block size is put back before the read's result is looked at, so a failed read does not
    // leave the drive at 2340.
    setBlockSize(2048);
    if (!read)
        return TrackData::MODE0;
    const TrackData::Mode mode = sectorMode(data);
    if (mode == TrackData::MODE0)
        logMessage(logERR, where, "Found illegal mode in sector %ld.", start);
    return mode;
}

// Bisects for the last block before the given index and returns it, or 0 when the index is not
// found or a query fails. If index 2 begins at block 500 of 0 to 1000, mid 500 is already inside
// and lowers hi, later steps raise lo, and mid 499 is returned because block 500 carries the
// index.
long CdrDriverRead::findIndex(int track, int index, long start, long end)
{
    long lo = start;
    long hi = end;
    if (lo >= hi)
        return 0;
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        int t = 0, i = 0;
        if (getTrackIndex(mid, &t, &i, nullptr) != 0)
            return 0;
        // (t, i) at or past the wanted (track, index): the index begins at or before mid.
        if (t > track || (t == track && i >= index) || mid + 1 >= end) {
            // Also taken when mid + 1 would reach the end, so the second query below stays inside
            // the range.
            hi = mid;
            continue;
        }
        int t2 = 0, i2 = 0;
        if (getTrackIndex(mid + 1, &t2, &i2, nullptr) != 0)
            return 0;
        if (t2 == track && i2 == index)
            return mid;
        lo = mid + 1;
    }
    // Reached when the index does not occur, and also when the range already starts inside it,
    // since no block before it can then be seen.
    return 0;
}

long CdrDriverRead::dataTrackPregap(int trackNr, long previousStart, long start)
{
    // Track and index of a block's Q sub-channel (formatted, as BCD or binary numbers).
    auto inPregap = [&](long lba) {
        unsigned char cdb[12] = { 0xBE };
        putBigEndian32(cdb + 2, lba);
        cdb[8] = 1;
        cdb[10] = 2; // formatted Q, no main channel
        // The answer goes into a small local buffer, so the contents of transferBuffer_ are left
        // alone. The lambda yields 1 for a pre-gap block, 0 for another block and -1 when the
        // position cannot be read.
        unsigned char q[16] = {};
        if (sendCmd(cdb, 12, nullptr, 0, q, 16, 0) != 0)
            return -1;
        // Only Q mode 1 carries a position; catalog and ISRC blocks count as unreadable here.
        if ((q[0] & 0x0F) != 1)
            return -1;
        const int track = q[1], index = q[2];
        // Track 12 is recognised both as 12 and as 0x12, because drives differ in how they report
        // it.
        const bool named = track == trackNr || track == SubChannel::bcd(trackNr);
        return named && index == 0 ? 1 : 0;
    };
    // The block just before the track must itself lie in the pre-gap. This also sets up the
    // search: hi starts on a block known to be in it.
    if (start - 1 <= previousStart || inPregap(start - 1) != 1)
        return 0;
    // The first block of the pre-gap: blocks before it belong to the previous track.
    long lo = previousStart + 1, hi = start - 1;
    // hi stays on a pre-gap block while lo moves past blocks that are not, until both meet on the
    // first one. With the track at 10000 and the gap from 9850, lo ends at 9850 and the result is
    // 150. One unreadable position gives up the search with 0.
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        const int r = inPregap(mid);
        if (r < 0)
            return 0;
        if (r == 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return start - lo;
}

// Entry k is the pre-gap in front of infos[k]. The first entry and the extra one at the end stay
// 0, as do audio tracks and changes of mode.
std::vector<long> CdrDriverRead::sameModePregaps(const TrackReadInfo* infos, int count)
{
    std::vector<long> pregaps(size_t(count) + 1, 0);
    if (sourceTao_)
        return pregaps;
    for (int k = 1; k < count; ++k) {
        const TrackReadInfo& a = infos[k - 1];
        const TrackReadInfo& b = infos[k];
        if (b.mode != TrackData::AUDIO && b.mode == a.mode)
            pregaps[size_t(k)] = dataTrackPregap(b.trackNr, a.start, b.start);
    }
    return pregaps;
}

// Index positions are stored relative to the track start. This way of searching does not look for
// an ISRC, so isrcCode stays empty.
int CdrDriverRead::analyzeTrackSearch(TrackData::Mode, int trackNr, long start, long end,
    MsfTime* indexPositions, int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    static const char* const where = "CdrDriverRead::analyzeTrackSearch";
    isrcCode[0] = 0;
    *ctl = 0;
    *indexCount = 0;

    // findIndex gives the last block before an index; the index begins one block later.
    if (pregap) {
        // The next track's index 0 is its pre-gap. With end 20000 and c = 19849 the gap starts at
        // 19850 and is 150 blocks long.
        const long c = findIndex(trackNr + 1, 0, start, end - 1);
        if (c >= end)
            *pregap = 0;
        else if (c > 0)
            *pregap = end - (c + 1);
        else
            *pregap = 0;
    }

    // Index 1 is the track start, so the search begins at 2. Each round goes on from the last hit,
    // and the first index that is not found ends the loop.
    long b = start;
    int n = 2;
    do {
        b = findIndex(trackNr, n, b, end - 1);
        if (b <= 0)
            break;
        logMessage(logINFO, where, "Found index %d at %s", n, MsfTime(int32_t(b + 1)).text().c_str());
        // Indexes beyond kMaxIndexCount are still searched and logged but not stored.
        if (*indexCount < TrackReadInfo::kMaxIndexCount && b + 1 > start)
            indexPositions[(*indexCount)++] = MsfTime(int32_t(b + 1 - start));
        ++n;
    } while (b < end);

    int t = 0, i = 0;
    unsigned char control = 0;
    // The control nibble is sampled 75 blocks, one second, into the track. Bit 0x80 is added only
    // if that block really names this track; if the query fails, *ctl stays 0.
    if (getTrackIndex(start + 75, &t, &i, &control) == 0) {
        *ctl = control & 0x0F;
        if (t == trackNr)
            *ctl |= 0x80;
    }
    return 0;
}

// Reads the whole track in order, so it is slower than the search but also picks up the ISRC. It
// ends early at the next track's pre-gap and returns 1 if a read fails; results found up to then
// stay in the output arguments.
int CdrDriverRead::analyzeTrackScan(TrackData::Mode, int trackNr, long start, long end,
    MsfTime* indexPositions, int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    static const char* const where = "CdrDriverRead::analyzeTrackScan";
    isrcCode[0] = 0;
    if (pregap)
        *pregap = 0;
    *indexCount = 0;
    *ctl = 0;
    if (start < 0)
        start = 0;
    const long initialStart = start;
    int currentIndex = 1;
    long crcErrors = 0;
    int recordCounter = 0;
    bool controlFound = false;
    bool isrcFound = false;

    auto reportCrcErrors = [&]() {
        if (crcErrors > 0)
            logMessage(logWARN, where, "Found %ld Q sub-channels with CRC errors.", crcErrors);
    };

    while (end - start > 0) {
        const long n = std::min<long>(scanRecordCount_, end - start);
        SubChannel** records = nullptr;
        if (readSubChannels(TrackData::SUBCHAN_NONE, start, n, &records, nullptr) != 0 || !records)
            return 1;
        for (long k = 0; k < n; ++k) {
            const SubChannel* r = records[k];
            // Damaged records are counted for the warning and otherwise ignored, so they cannot
            // produce a false index or pre-gap.
            if (!r || !r->checkCrc() || !r->checkConsistency()) {
                ++crcErrors;
            } else if (r->qMode() == SubChannel::QMODE1_DATA) {
                const int t = r->trackNumber();
                const MsfTime time(r->minute(), r->second(), r->frame());
                if (recordCounter > 74) {
                    logMessage(logPROGRESS_TEXT, where, "%s", time.text().c_str());
                    recordCounter = 0;
                }
                if (t == trackNr) {
                    if (!controlFound) {
                        *ctl = uint8_t(r->control() | 0x80);
                        controlFound = true;
                    }
                    // Accepts just the next index in sequence: after index 1 a record with index 3
                    // is passed over.
                    if (r->indexNumber() == currentIndex + 1) {
                        currentIndex = r->indexNumber();
                        logMessage(
                            logINFO, where, "Found index %d at: %s", currentIndex, time.text().c_str());
                        if (*indexCount < TrackReadInfo::kMaxIndexCount)
                            indexPositions[(*indexCount)++] = time;
                    }
                } else if (t == trackNr + 1 && r->indexNumber() == 0) {
                    // Within index 0 the Q time runs down towards the track start, so the first
                    // such record holds the length of the gap: 00:02:00 gives 150 blocks.
                    if (pregap)
                        *pregap = time.blocks();
                    reportCrcErrors();
                    return 0;
                }
            } else if (r->qMode() == SubChannel::QMODE3 && !isrcFound && start != initialStart) {
                const std::string isrc = r->isrc();
                // Copies at most 12 characters and adds the NUL, so the caller's buffer needs room
                // for 13.
                std::memcpy(isrcCode, isrc.c_str(), std::min<size_t>(isrc.size(), 12));
                isrcCode[std::min<size_t>(isrc.size(), 12)] = 0;
                isrcFound = true;
            }
            ++recordCounter;
        }
        start += n;
    }
    reportCrcErrors();
    return 0;
}

// Reads forward until a read comes up short and reports all blocks from there to the end as
// unreadable. A negative count from readTrackData is a real failure and returns 1.
int CdrDriverRead::analyzeDataTrack(TrackData::Mode mode, int trackNr, long start, long end, long* unreadable)
{
    static const char* const where = "CdrDriverRead::analyzeDataTrack";
    *unreadable = 0;
    long remaining = end - start;
    if (remaining <= 0)
        return 0;
    // 2352 is the full raw sector size, so a run fits the transfer limit whatever the mode
    // delivers. A limit of 65536 bytes gives 27 blocks.
    const long perRead = maxTransferLength_ / 2352;
    long got = 0;
    for (;;) {
        const long n = std::min(perRead, remaining);
        got = readTrackData(mode, TrackData::SUBCHAN_NONE, start, n, transferBuffer_.data());
        if (got < 0) {
            logMessage(logERR, where, "Analyzing of track %d failed.", trackNr);
            return 1;
        }
        logMessage(logINFO, where, "%s", MsfTime(int32_t(start)).text().c_str());
        // A short read is the result looked for, not an error. With 160 blocks remaining and 10 of
        // 27 delivered, 150 are unreadable.
        if (got < n)
            break;
        remaining -= n;
        start += n;
        if (remaining == 0)
            return 0;
    }
    *unreadable = remaining - got;
    // More than 300 blocks, four seconds, only causes a warning; the value is still returned.
    if (*unreadable > 300)
        logMessage(logWARN, where,
            "The pre-gap of the following track appears to have length %s. This value is probably bogus and "
            "may be "
            "caused by unexpected behavior of the drive. Try to verify with other tools how much data can be "
            "read "
            "from the current track and compare it to the value stored in the toc-file. Usually, the pre-gap "
            "should have length 00:02:00.",
            MsfTime(int32_t(*unreadable)).text().c_str());
    return 0;
}

// Looks through at most 5000 blocks and stops after 11 catalog records. A disc without a catalog
// number also returns 0, with an empty string. The buffer needs 14 bytes for 13 digits and the
// NUL.
int CdrDriverRead::readCatalogScan(char* catalog, long start, long end)
{
    static constexpr int kWanted = 11;
    catalog[0] = 0;
    end = std::min(end, start + 5000);
    if (end <= start)
        return 0;
    std::vector<std::string> found;
    while (start < end && int(found.size()) < kWanted) {
        const long n = std::min<long>(scanRecordCount_, end - start);
        SubChannel** records = nullptr;
        if (readSubChannels(TrackData::SUBCHAN_NONE, start, n, &records, nullptr) != 0 || !records)
            return 1;
        for (long k = 0; k < n && int(found.size()) < kWanted; ++k) {
            const SubChannel* r = records[k];
            if (r && r->checkCrc() && r->checkConsistency() && r->qMode() == SubChannel::QMODE2)
                found.push_back(r->catalog().substr(0, 13));
        }
        start += n;
    }
    if (!found.empty()) {
        // The middle of the sorted values outvotes misread ones: among 11, a number read at least
        // 6 times is sure to cover position 5.
        std::sort(found.begin(), found.end());
        const std::string& median = found[found.size() / 2];
        std::memcpy(catalog, median.c_str(), median.size() + 1);
    }
    return 0;
}
