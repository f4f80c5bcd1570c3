/*
 * Turns driver calls into SCSI commands for a read-only drive and refuses the writing calls. The
 * model number, found once in the constructor, decides whether speed() reaches the drive and
 * whether readAudioRange() takes the repairing loop or the paranoia path. In the repairing loop a
 * block goes to the file when it is clean, fully repaired or out of passes, and the position moves
 * on only after that write. One form of readSubChannels() changes the drive's block length, so
 * readDiskToc() and readDisk() set it back to 2048 when they are done.
 */
#include "engine/drivers/PlextorReader.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{

// The position in this table plus one is the model number, and speed() compares it with 4 (the
// PX-6X row). A row inserted before that one would shift the numbers and break the test.
const char* const kModels[] = {
    "CD-ROM PX-4XCH",
    "CD-ROM PX-4XCS",
    "CD-ROM PX-4XCE",
    "CD-ROM PX-6X",
    "CD-ROM PX-8X",
    "CD-ROM PX-12",
    "CD-ROM PX-20",
    "CD-ROM PX-32",
    "CD-ROM PX-40",
};

const unsigned char kIllegalModeAscs[] = { 0x63, 0x64 };

// Folds ASCII letters only, so the comparison does not depend on the locale.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// Compares by prefix and ignores case, so a product text may go on after the row's text: "cd-rom
// px-40ts" still gives 9. A null product gives 0.
int PlextorReader::modelOf(const char* product)
{
    if (!product)
        return 0;
    for (int m = 0; m < int(std::size(kModels)); ++m) {
        const char* text = kModels[m];
        size_t i = 0;
        while (text[i] && product[i] && lower(text[i]) == lower(product[i]))
            ++i;
        // The row matched only if its whole text was used up. A product that ends early, such as
        // "CD-ROM PX-4", stops inside a row and does not count.
        if (!text[i])
            return m + 1;
    }
    return 0;
}

PlextorReader::PlextorReader(ScsiDevice* device, int options)
    : CdrDriverCommon(device, options)
{
    driverName_ = "Plextor CD-ROM Reader - Version 1.1";
    speed_ = 0;
    simulate_ = false;
    diskInfo_.clear();
    // Marks the "empty" field as known and its value as not empty, so diskInfo() describes a
    // written disc without asking the drive.
    diskInfo_.valid.empty = 1;
    diskInfo_.state.empty = 0;
    const char* product = device ? device->product : "";
    model_ = modelOf(product);
    logMessage(logDEBUG, "PlextorReader Constructor", "model number %d, PRODUCT ID: '%s'", model_, product);
}

PlextorReader::~PlextorReader() = default;

int PlextorReader::speed(int factor)
{
    if (model_ == 0)
        return 0;
    // The page and its header are fetched first and sent back with one byte changed, which keeps
    // the drive's other settings.
    unsigned char page[56] = {};
    unsigned char header[4] = {};
    getModePage6(0x31, page, sizeof page, header, nullptr, 1);
    // Model 4 uses its own scale: factor 6 becomes (6 - 1) / 2 = 2 there and 6 / 2 = 3 on the
    // others. Factor 1 gives 0 on both.
    page[2] = static_cast<unsigned char>(model_ == 4 ? (factor - 1) / 2 : factor / 2);
    setModePage6(page, sizeof page, header, nullptr, 1);
    speed_ = factor;
    return 0;
}

int PlextorReader::loadUnload(int)
{
    return 0;
}

DiskInfo* PlextorReader::diskInfo()
{
    return &diskInfo_;
}

int PlextorReader::initDao(const Toc*)
{
    logMessage(logERR, "PlextorReader::initDao", "Writing is not supported by this driver.");
    return 1;
}

int PlextorReader::startDao()
{
    return 1;
}

int PlextorReader::finishDao()
{
    return 1;
}

void PlextorReader::abortDao()
{
}

// The command has a 16-bit block count, so count must not exceed 65535. A return of 0 means that
// the drive accepted the command.
int PlextorReader::playAudioBlock(long lba, long count)
{
    unsigned char cdb[10] = { 0x45 };
    putBigEndian32(cdb + 2, lba);
    putBigEndian16(cdb + 7, count);
    if (sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "PlextorReader::playAudioBlock", "Cannot play audio block.");
        return 1;
    }
    return 0;
}

int PlextorReader::readSubChannelData(int* trackNr, int* indexNr, long* relativeAddress, unsigned char* ctl)
{
    // Asks for the Q data of the current position, with addresses as block numbers rather than
    // minutes, seconds and frames. The reply has a 4-byte header, then control bits in byte 5,
    // track in 6, index in 7 and the track-relative address from 12. On failure the outputs keep
    // their old values.
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x01 };
    cdb[8] = 48;
    unsigned char data[48] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 48, 1) != 0) {
        logMessage(logERR, "PlextorReader::readSubChannelData", "Cannot read sub Q channel data.");
        return 1;
    }
    *trackNr = data[6];
    *indexNr = data[7];
    *relativeAddress = getBigEndian32(data + 12);
    // The low four bits are the track's control flags; the high four hold the Q mode and are
    // dropped. Only ctl may be null.
    if (ctl)
        *ctl = data[5] & 0x0F;
    return 0;
}

// Reading the position reports where the drive is now, so a one-block play has to come first to
// move it to the wanted block. The return value is that of the position read.
int PlextorReader::getTrackIndex(long block, int* trackNr, int* indexNr, unsigned char* ctl)
{
    long relative = 0;
    playAudioBlock(block, 1);
    return readSubChannelData(trackNr, indexNr, &relative, ctl);
}

CdRawTocEntry* PlextorReader::getRawToc(int session, int* count)
{
    return readRawTocVendor("PlextorReader::getRawToc", session, count, false);
}

unsigned long PlextorReader::getReadCapabilities(const CdTocEntry*, int)
{
    return 0;
}

int PlextorReader::readCatalog(Toc* toc, long, long)
{
    return readCatalogSubChannel("PlextorReader::readCatalog", toc);
}

// The result is 0 even when no code was found, so callers must look at isrcCode[0]. The buffer is
// emptied first to make that test reliable.
int PlextorReader::readIsrc(int trackNr, char* isrcCode)
{
    Sleep(1);
    isrcCode[0] = 0;
    readIsrcSubChannel("PlextorReader::readIsrc", trackNr, isrcCode);
    return 0;
}

int PlextorReader::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end,
    MsfTime* indexPositions, int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    const int result
        = analyzeTrackSearch(mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
    // Whatever code the search left is dropped and the drive is asked again, for audio tracks
    // only. A data track therefore ends with an empty code.
    isrcCode[0] = 0;
    if (mode == TrackData::AUDIO)
        readIsrc(trackNr, isrcCode);
    return result;
}

Toc* PlextorReader::readDiskToc(int session, const char* audioFilename)
{
    Toc* toc = CdrDriverCommon::readDiskToc(session, audioFilename);
    // The block length is a drive setting that outlasts the command, and readSubChannels() may
    // have left it at 2352. It is reset even if no toc came back.
    setBlockSize(2048);
    return toc;
}

Toc* PlextorReader::readDisk(int session, const char* dataFilename)
{
    Toc* toc = CdrDriverCommon::readDisk(session, dataFilename);
    setBlockSize(2048);
    return toc;
}

// Delivers audio only: records is set to null because none of the three command forms fetches
// sub-channel data. With a caller's buffer, that buffer must hold count * 2352 bytes.
int PlextorReader::readSubChannels(
    TrackData::SubChannelMode, long block, long count, SubChannel*** records, unsigned char* audio)
{
    static const char* const where = "PlextorReader::readSubChannels";
    if (records)
        *records = nullptr;
    // Without a caller's buffer the data lands in transferBuffer_, so the count is cut to the
    // whole blocks that fit there.
    if (!audio && count * 2352 > long(transferBuffer_.size()))
        count = long(transferBuffer_.size()) / 2352;
    unsigned char* into = audio ? audio : transferBuffer_.data();
    unsigned char cdb[12] = {};
    int cdbLength = 12;
    // The options pick the command form, and the first one wins if both are set. READ(10)
    // transfers blocks of the drive's current length, so that must be 2352 before the command is
    // sent.
    if (options_ & OPT_PLEX_DAE_READ10) {
        if (setBlockSize(2352) != 0)
            return 1;
        cdb[0] = 0x28;
        putBigEndian32(cdb + 2, block);
        putBigEndian16(cdb + 7, count);
        cdbLength = 10;
    } else if (options_ & OPT_PLEX_DAE_D4_12) {
        cdb[0] = 0xD4;
        putBigEndian32(cdb + 2, block);
        putBigEndian16(cdb + 8, count);
    } else {
        cdb[0] = 0xD8;
        putBigEndian32(cdb + 2, block);
        putBigEndian32(cdb + 6, count);
        cdb[10] = 0; // audio only
    }
    for (int attempt = 1; attempt <= 5; ++attempt)
        if (sendCmd(cdb, cdbLength, nullptr, 0, into, int(count * 2352), attempt == 5 ? 1 : 0) == 0)
            return 0;
    logMessage(logERR, where, "Reading of audio data failed at sector %ld.", block);
    return 1;
}

long PlextorReader::readTrackData(
    TrackData::Mode mode, TrackData::SubChannelMode, long block, long count, unsigned char* buffer)
{
    return readTrackData2340("PlextorReader::readTrackData", mode, block, count, buffer, kIllegalModeAscs,
        int(std::size(kIllegalModeAscs)), true);
}

int PlextorReader::readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
    int lastTrack, TrackReadInfo* infos)
{
    // The repairing loop needs no analysis beforehand, because it collects pre-gaps, index marks
    // and ISRCs from the sub-channel while it reads. The other path analyses the tracks first
    // unless the copy runs on the fly.
    if (model_ != 0 && !(options_ & OPT_PLEX_USE_PARANOIA))
        return readAudioRangePlextor(range, fd, start, end, firstTrack, lastTrack, infos);
    if (!onTheFly_
        && analyzeAudioTracks(range, firstTrack, lastTrack, infos, true, "PlextorReader::readAudioRange")
            != 0)
        return 1;
    return readAudioRangeParanoia(range, fd, start, end, firstTrack, lastTrack, infos);
}

// Tracks come in as zero-based positions in info, while the loop counts them from one as the Q
// channel does. The table needs one entry after endTrack, whose start serves as the end of the
// last track. An empty range writes nothing and returns 0.
int PlextorReader::readAudioRangePlextor(ReadProgressRange* range, int fd, long startLba, long endLba,
    int startTrack, int endTrack, TrackReadInfo* info)
{
    static const char* const where = "PlextorReader::readAudioRangePlextor";
    // Whole blocks of 2743 bytes per command: a limit of 65536 bytes gives 23. The minimum of 1
    // keeps the loop moving when the limit is smaller than a block.
    const long perRead = std::max(1L, long(maxTransferLength_) / kCddaBlock);
    std::vector<unsigned char> buffer(size_t(perRead * kCddaBlock));
    unsigned char repair[kCddaBlock] = {};
    // A reference into the caller's table, so the byte count is current there during the copy and
    // stays correct after a failure.
    long& written = info[endTrack].bytesWritten;
    written = 0;

    const unsigned long blocks = static_cast<unsigned long>(std::max(0L, endLba - startLba));
    logMessage(logDEBUG, where, "Reading CDDA tracks in range [%lu,%lu].",
        static_cast<unsigned long>(startTrack + 1), static_cast<unsigned long>(endTrack + 1));
    logMessage(logDEBUG, where, "Reading CDDA blocks in range [%lu,%lu> (%lu blocks=%lu bytes).",
        static_cast<unsigned long>(startLba), static_cast<unsigned long>(endLba), blocks, blocks * 2352);

    long lba = startLba;
    long remaining = endLba - startLba;
    int current = startTrack + 1;
    // No index equals -1, so the first valid Q always counts as a change and sets the position.
    int lastIndex = -1;
    int speedNow = 20;
    speed(speedNow);
    long passes = 0; // j: repair passes of the block at lba
    long goodBlocks = 0; // k: clean blocks in a row
    int failures = 0; // l
    // Zero means that each flagged sample has been replaced; a positive value is the number of
    // samples still bad.
    long errorsLeft = -1; // e: -1 no repair in progress
    long lastProgress = startLba;
    const long rangeFirst = range ? range->firstBlock : startLba;
    const long rangeLast = range ? range->leadOutStart : endLba;
    const int trackCount = range ? range->trackCount : endTrack + 1;
    // These two describe what the buffer holds, which lets a failed repair reading fall back on
    // the earlier data.
    long chunkStart = lba; // block at the start of the buffer
    long chunkCount = 0;
    // Q data can name a track outside the requested ones, so writes to info that use a Q track
    // number are guarded by this test.
    auto inRange = [&](int t) { return t >= startTrack + 1 && t <= endTrack + 1; };

    while (remaining > 0) {
        const long count = std::min(perRead, remaining);
        logMessage(logDEBUG, where, "block %6ld\r", lba);
        // Progress goes out after more than 75 blocks, a second of audio. Both values are in
        // thousandths: block 1500 of a track from 1000 to 3000 gives 250. Even 99 minutes, 445500
        // blocks, times 1000 fits a 32-bit long.
        if (lba > lastProgress + 75) {
            const long trackStart = current >= 1 ? info[current - 1].start : rangeFirst;
            const long trackEnd = current >= 1 && current <= endTrack + 1 ? info[current].start : rangeLast;
            const int trackProgress = lba > trackStart && trackEnd > trackStart
                ? int((lba - trackStart) * 1000 / (trackEnd - trackStart))
                : 0;
            const int totalProgress = lba > rangeFirst && rangeLast > rangeFirst
                ? int((lba - rangeFirst) * 1000 / (rangeLast - rangeFirst))
                : 0;
            postReadProgress(2, trackCount, current, trackProgress, totalProgress);
            lastProgress = lba;
        }

        unsigned char cdb[12] = { 0xD8 };
        putBigEndian32(cdb + 2, lba);
        putBigEndian32(cdb + 6, count);
        cdb[10] = 9;
        long first = 0; // position of the block at lba in the buffer
        if (sendCmd(cdb, 12, nullptr, 0, buffer.data(), int(count * kCddaBlock), 1) != 0) {
            ++failures;
            // Outside a repair there is no earlier data for lba, so the same command is sent again
            // until failures reaches 10.
            if (passes == 0) {
                if (failures >= 10)
                    return 1;
                continue;
            }
            // During a repair the last reading counts as another pass.
            failures = 0;
            // With a buffer read from block 1000 and a repair at 1007, work resumes at position 7.
            // Since the old reading still counts as a pass, a drive that keeps failing reaches the
            // pass limit instead of looping forever.
            first = lba - chunkStart;
        } else {
            chunkStart = lba;
            chunkCount = count;
        }

        for (long b = first; b < chunkCount; ++b) {
            const unsigned char* block = buffer.data() + b * kCddaBlock;
            PWSubChannel96 sub;
            std::unique_ptr<SubChannel> q = sub.makeFromData(block + kSubOffset);
            // Q data with a bad checksum is ignored, so a damaged block cannot create a false
            // track or index mark.
            if (q->checkCrc() && q->checkConsistency()) {
                if (q->qMode() == SubChannel::QMODE1_DATA) {
                    const int t = q->trackNumber();
                    const int x = q->indexNumber();
                    const MsfTime rel(q->minute(), q->second(), q->frame());
                    const MsfTime abs(q->absMinute(), q->absSecond(), q->absFrame());
                    // Only a change of track or index is handled. Repair passes deliver the same Q
                    // again, and by then both values match, so no index mark is stored twice.
                    if (t != current || x != lastIndex) {
                        logMessage(
                            logDEBUG, where, "(track,index,absolute)=(%2d,%2d,%s)", t, x, abs.text().c_str());
                        if (t == 1 && x == 1) {
                            logMessage(logDEBUG, where, "Found track number %02d at %s (block %ld).", t,
                                abs.text().c_str(), lba);
                            // Absolute disc time runs 150 blocks, or two seconds, ahead of block
                            // numbers: a start at block 0 is 00:02:00.
                            const MsfTime toc(int32_t(info[0].start + 150));
                            if (abs != toc)
                                logMessage(
                                    logDEBUG, where, "TOC SAYS TRACK STARTS AT %s!", toc.text().c_str());
                        } else if (t == current + 1 && x == 1) {
                            logMessage(
                                logDEBUG, where, "Found track number %02d at %s.", t, abs.text().c_str());
                            if (inRange(t)) {
                                const MsfTime toc(int32_t(info[t - 1].start + 150));
                                if (abs != toc)
                                    logMessage(
                                        logDEBUG, where, "TOC SAYS TRACK STARTS AT %s!", toc.text().c_str());
                            }
                        } else if (t == current + 1 && x == 0) {
                            logMessage(logDEBUG, where, "Found pregap of track %02d with size %s at %s", t,
                                rel.text().c_str(), abs.text().c_str());
                            // Relative time counts down to zero through a pre-gap, so its first
                            // value is the length: 00:02:00 stores 150.
                            if (inRange(t))
                                info[t - 1].pregap = rel.blocks();
                        } else if (t == current && x == lastIndex + 1) {
                            // Index 1 is the track start itself, so marks are stored from index 2
                            // on, as distances from that start. Marks beyond the table's capacity
                            // are logged but not stored.
                            if (x > 1) {
                                logMessage(
                                    logDEBUG, where, "Found index number %02d at %s.", x, abs.text().c_str());
                                if (inRange(current)
                                    && info[current - 1].indexCnt < TrackReadInfo::kMaxIndexCount) {
                                    TrackReadInfo& ti = info[current - 1];
                                    ti.index[ti.indexCnt++] = rel.blocks();
                                }
                            }
                        } else if (t == 0xAA) {
                            logMessage(logDEBUG, where, "LEAD OUT TRACK ENCOUNTERED!");
                            // The toc promised more audio than the disc holds: the image
                            // would be short, so this is a failed read, not the end of it.
                            logMessage(logERR, where,
                                "Reached the lead-out at block %ld, before the end of the range at %ld.", lba,
                                endLba);
                            return 1;
                        } else {
                            // The first valid Q of a range that begins at index 1 of a later track
                            // also ends up here, since lastIndex is still -1.
                            logMessage(logDEBUG, where, "UNEXPECTED!");
                        }
                        // The new position is adopted even if it was unexpected, so later blocks
                        // are compared with what the disc really says.
                        current = t;
                        lastIndex = x;
                    }
                } else if (q->qMode() == SubChannel::QMODE3 && inRange(current)
                    && !info[current - 1].isrcCode[0]) {
                    // This kind of Q names no track, so the code is credited to the track of the
                    // last valid position. The first code found is kept.
                    const std::string isrc = q->isrc();
                    std::memcpy(info[current - 1].isrcCode, isrc.data(), std::min<size_t>(12, isrc.size()));
                    info[current - 1].isrcCode[12] = 0;
                    logMessage(logDEBUG, where, "Found ISRC code of track %02d.", current);
                }
            }

            const unsigned char* output = block;
            // A zero summary byte means no flagged sample. Such a reading is written as it is,
            // even in the middle of a repair, and the patched copy is dropped.
            if (block[2352] == 0) {
                ++goodBlocks;
                if (passes > 0)
                    logMessage(logDEBUG, where, "block %6ld read and written without errors now.", lba);
            } else if (errorsLeft != 0 && passes <= kMaxRepairPasses) {
                if (passes == 0) {
                    // The copy includes the C2 flags, which from now on record the samples still
                    // to be replaced. The speed is halved once per flagged block, not per pass:
                    // 20, 10, 5, 2, 1.
                    std::memcpy(repair, block, kCddaBlock);
                    if (speedNow > 1)
                        speedNow /= 2;
                }
                speed(speedNow);
                errorsLeft = 0;
                // Each of the 1176 16-bit samples has two flag bits, one per byte. Sample 5 uses
                // mask 0x30 in flag byte 1 and audio bytes 10 and 11. The first pass compares the
                // block with its own copy and so only counts.
                for (int s = 0; s < 1176; ++s) {
                    const unsigned char mask = static_cast<unsigned char>(0xC0 >> (2 * (s % 4)));
                    unsigned char& flags = repair[kC2Offset + s / 4];
                    if (!(flags & mask))
                        continue;
                    if (block[kC2Offset + s / 4] & mask) {
                        ++errorsLeft;
                    } else {
                        // This reading has the sample unflagged, so both bytes are taken over and
                        // the flags cleared; later passes then leave it alone.
                        repair[2 * s] = block[2 * s];
                        repair[2 * s + 1] = block[2 * s + 1];
                        flags = static_cast<unsigned char>(flags & ~mask);
                    }
                }
                if (passes == 0)
                    logMessage(logDEBUG, where, "block %6ld has %3ld error samples", lba, errorsLeft);
                else
                    logMessage(logDEBUG, where, "block %6ld has %3ld error samples left after %3ld retries",
                        lba, errorsLeft, passes);
                ++passes;
                goodBlocks = 0;
                // The rest of the buffer is given up, and the next command starts at the flagged
                // block. This happens even when nothing is left to repair, so one more reading
                // gets the chance to be clean.
                break; // read again from this block
            } else {
                if (errorsLeft > 0)
                    logMessage(logDEBUG, where, "block %6ld written with %4ld erronous bytes in it!", lba,
                        errorsLeft);
                else
                    logMessage(logDEBUG, where, "block %6ld written after fully being repaired...", lba);
                // Once repaired or out of passes, the patched copy is written, bad samples
                // included, so that the output keeps its full length.
                output = repair;
            }

            unsigned char out[2352];
            std::memcpy(out, output, 2352);
            if (options_ & OPT_DRV_SWAP_READ_SAMPLES)
                swapSampleBytes(out, 588);
            const long put = writeFully(fd, out, 2352);
            if (put != 2352) {
                if (put < 0)
                    logMessage(logERR, where, "Writing of data failed: %s", std::strerror(errno));
                else
                    logMessage(logERR, where, "Writing of data failed: Disc full?");
                return 1;
            }
            written += 2352;
            // Clearing both values marks the next block as fresh; otherwise it would be merged
            // into the previous block's repair copy.
            passes = 0;
            errorsLeft = -1;
            ++lba;
            --remaining;
            // After 1000 clean blocks in a row the speed doubles up to the cap: 1, 2, 4, 8, 16,
            // 20. At full speed the count runs on, and the next flagged block sets it back to 0.
            if (goodBlocks == 1000 && speedNow < 20) {
                speedNow = std::min(2 * speedNow, 20);
                speed(speedNow);
                goodBlocks = 0;
            }
        }
    }
    return 0;
}
