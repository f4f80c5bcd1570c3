// The operations that only report: the toc listing and its summaries, the audio sample dump,
// the disc information and the multi-session addresses.
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/drivers/DiskInfo.h"
#include "engine/drivers/MediaMakers.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/DiskInfoLines.h"
#include "engine/scsi/ScsiDevice.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// Turns a toc or a disc information record into log lines; the sample dump also reads the toc's
// audio block by block. Small helpers format sizes, yes/no states and toc types, and the cdrEngine
// methods send the finished lines through logMessage. None of these methods checks its toc or info
// pointer for null, so callers must pass real objects. Only showData and showMultiSessionInfo
// return a result; the others have no way to report a failure.
constexpr const char* kShowTocWhere = "cdrEngine::showToc";
constexpr const char* kTocInfoWhere = "cdrEngine::showTocInfo";
constexpr const char* kTocSizeWhere = "cdrEngine::showTocSize";
constexpr const char* kShowDataWhere = "cdrEngine::showData";
constexpr const char* kDiskInfoWhere = "cdrEngine::showDiskInfo";
constexpr const char* kMsInfoWhere = "cdrEngine::showMultiSessionInfo";

// Sizes of a block count in MB: as 2048-byte data sectors and as 2352-byte sectors.
long dataMb(long blocks)
{
    // A data sector is 2 KB, so 360000 blocks give 720000 / 1024 = 703 MB, rounded down.
    return long(int64_t(blocks) * 2 / 1024);
}

long rawMb(long blocks)
{
    // The product is formed in 64 bits because long has 32 bits on Windows and would overflow
    // above 913045 blocks. 360000 blocks give 807 MB.
    return long(int64_t(blocks) * 2352 / 1048576);
}

// "mm:ss:ff (n blocks, d/r MB)"
std::string capacityText(long blocks)
{
    char text[96];
    // 360000 blocks at 75 per second come out as "80:00:00 (360000 blocks, 703/807 MB)".
    std::snprintf(text, sizeof text, "%s (%ld blocks, %ld/%ld MB)", MsfTime(int32_t(blocks)).text().c_str(),
        blocks, dataMb(blocks), rawMb(blocks));
    return text;
}

// The label goes out unchanged and directly before the value, because disk_info_lines::valueOf
// compares it from the first character and takes the rest as the value.
void infoLine(const char* label, const std::string& value)
{
    logMessage(logINFO, kDiskInfoWhere, "%s%s", label, value.c_str());
}

const char* yesNo(bool valid, bool value)
{
    using namespace disk_info_lines;
    // Validity is tested first, so a state bit that was not read never shows up as a plain "no".
    return !valid ? kNotAvailable : value ? kYes : kNo;
}

std::string tocTypeText(int type)
{
    switch (type) {
    case 0x00:
        return "CD-DA or CD-ROM";
    case 0x10:
        return "CD-I";
    case 0x20:
        return "CD-ROM XA";
    case 0xFF:
        return "Undefined";
    default:
        // The unknown type is printed in decimal: 0x30 reads "invalid: 48".
        return "invalid: " + std::to_string(type);
    }
}

} // namespace

// Walks the tracks with a TrackCursor, which fills in the start and end of each one, and logs a
// block of lines per track. Track numbers are counted here from 1 and do not come from the toc.
void cdrEngine::showToc(const Toc* toc)
{
    const char* typeName = Toc::discTypeName(toc->discType());
    logMessage(logINFO, kShowTocWhere, "TOC TYPE: %s", typeName ? typeName : "");
    if (toc->catalogValid())
        logMessage(logINFO, kShowTocWhere, "CATALOG NUMBER: %s", toc->catalogText().c_str());

    TrackCursor cursor(toc);
    MsfTime start;
    MsfTime end;
    int number = 1;
    for (const Track* track = cursor.first(&start, &end); track;
         track = cursor.next(&start, &end), ++number) {
        // The blank line separates tracks, so the first one gets none.
        if (number > 1)
            logMessage(logINFO, kShowTocWhere, "%s", "");
        const char* mode = TrackData::modeName(track->mode());
        const char* sub = TrackData::subChannelName(track->subChannelType());
        // A null or empty sub-channel name also drops the space before it, leaving the mode as the
        // end of the line.
        const bool hasSub = sub && *sub;
        logMessage(logINFO, kShowTocWhere, "TRACK %2d  Mode %s%s%s", number, mode ? mode : "",
            hasSub ? " " : "", hasSub ? sub : "");

        const bool audio = track->mode() == TrackData::AUDIO;
        if (audio && track->isrcValid()) {
            const char* country = track->isrcCountry();
            const char* owner = track->isrcOwner();
            // Year and serial hold digit values, not characters, hence the '0' added to each
            // below; country and owner are already characters.
            const uint8_t* year = track->isrcYear();
            const uint8_t* serial = track->isrcSerial();
            logMessage(logINFO, kShowTocWhere, "          ISRC %c%c %c%c%c %c%c %c%c%c%c%c", country[0],
                country[1], owner[0], owner[1], owner[2], '0' + year[0], '0' + year[1], '0' + serial[0],
                '0' + serial[1], '0' + serial[2], '0' + serial[3], '0' + serial[4]);
        }
        logMessage(
            logINFO, kShowTocWhere, "          COPY%sPERMITTED", track->copyPermitted() ? " " : " NOT ");
        if (audio) {
            logMessage(logINFO, kShowTocWhere, "          %sPRE-EMPHASIS", track->preEmphasis() ? "" : "NO ");
            logMessage(logINFO, kShowTocWhere, "          %s CHANNEL AUDIO",
                track->fourChannelAudio() ? "FOUR" : "TWO");
        }
        const MsfTime pregap = track->start();
        // A track without a pregap gets no PREGAP line, not one with a zero length.
        if (pregap.blocks() != 0)
            logMessage(logINFO, kShowTocWhere, "          PREGAP %s(%6ld)", pregap.text().c_str(),
                long(pregap.blocks()));
        logMessage(
            logINFO, kShowTocWhere, "          START  %s(%6ld)", start.text().c_str(), long(start.blocks()));
        for (int i = 0; i < track->indexCount(); ++i) {
            // Index marks are stored relative to the track start, so the start is added to get a
            // position on the disc. The stored marks begin with index 2, so i = 0 is printed as
            // INDEX 2.
            const MsfTime index = start + track->indexMark(i);
            logMessage(logINFO, kShowTocWhere, "          INDEX %2d %s(%6ld)", i + 2, index.text().c_str(),
                long(index.blocks()));
        }
        // An asterisk after END marks a track that has padding.
        logMessage(logINFO, kShowTocWhere, "          END%c   %s(%6ld)", track->hasPadding() ? '*' : ' ',
            end.text().c_str(), long(end.blocks()));
    }
}

void cdrEngine::showTocInfo(const Toc* toc, const char* tocFile)
{
    // The MB figure here counts full 2352-byte sectors, unlike the data/raw pair that capacityText
    // prints.
    const long blocks = toc->length().blocks();
    logMessage(logINFO, kTocInfoWhere, "%s: %d tracks, length %s, %ld blocks, %ld MB", tocFile ? tocFile : "",
        toc->trackCount(), toc->length().text().c_str(), blocks, rawMb(blocks));
}

void cdrEngine::showTocSize(const Toc* toc)
{
    const long blocks = toc->length().blocks();
    logMessage(logINFO, kTocSizeWhere, "%ld blocks, %ld MB", blocks, rawMb(blocks));
}

// Logs one line per stereo sample, numbered from 0 across the whole toc. Returns 1 when the data
// cannot be opened or read, and 0 at the end or after an abort, so the result alone does not tell
// a full dump from an aborted one.
int cdrEngine::showData(const Toc* toc, bool swap)
{
    TocSampleReader reader(toc);
    if (reader.openData() != 0) {
        logMessage(logERR, kShowDataWhere, "Cannot open audio data.");
        return 1;
    }
    constexpr int kSamples = int(MsfTime::kSamplesPerBlock);
    // Four bytes per sample: two for the left channel, then two for the right.
    uint8_t buffer[kSamples * 4];
    unsigned long sample = 0;
    const long blocks = toc->length().blocks();
    for (long block = 0; block < blocks && !abortRequested(); ++block) {
        // A short read counts as a failure too; the block's samples are logged only when all of
        // them arrived.
        if (reader.readSamples(buffer, kSamples) != kSamples) {
            logMessage(logERR, kShowDataWhere, "Read of audio data failed.");
            return 1;
        }
        // Must come before the values are put together below, which takes the high byte first:
        // bytes 0x12 0x34 give 4660.
        if (swap)
            swapSampleBytes(buffer, kSamples);
        for (int i = 0; i < kSamples; ++i, ++sample) {
            const uint8_t* s = buffer + i * 4;
            const int left = (s[0] << 8) | s[1];
            const int right = (s[2] << 8) | s[3];
            logMessage(logINFO, kShowDataWhere, "%7lu:%6d %6d", sample, left, right);
            // Checked after each line as well, since a single block already produces many of them.
            if (abortRequested())
                return 0;
        }
    }
    return 0;
}

void cdrEngine::showDiskInfo(const DiskInfo* info)
{
    using namespace disk_info_lines;
    logMessage(logDEBUG, kDiskInfoWhere,
        "The data below may not reflect the real status of the inserted medium if a simulation run was "
        "performed before. Reload the medium in this case.");

    // Each of these first lines is written for any disc, with "n/a" where the validity bit is off,
    // so a reader finds the same labels every time.
    infoLine(kRewritable, yesNo(info->valid.rewritable, info->state.rewritable));
    infoLine(kTotalCapacity, info->valid.capacity ? capacityText(info->capacity) : kNotAvailable);

    std::string medium = kNotAvailable;
    if (info->valid.manufacturerId) {
        const char* maker = nullptr;
        const char* type = nullptr;
        // The maker's name is required but the type is optional. If the lookup fails or gives no
        // name, the raw ID is shown instead.
        if (mediaManufacturer(info->manufacturerId, &maker, &type) && maker)
            medium = std::string(maker) + "                       " + (type ? type : "") + "\n";
        else
            medium = info->manufacturerId.text() + ": unknown vendor ID";
    }
    infoLine(kMedium, medium);

    std::string speeds = kNotAvailable;
    // Bounds of 4 and 24 read "4X - 24X".
    if (info->valid.speeds)
        speeds = std::to_string(info->recSpeedLow) + "X - " + std::to_string(info->recSpeedHigh) + "X";
    infoLine(kRecordingSpeed, speeds);
    infoLine(kEmpty, yesNo(info->valid.empty, info->state.empty));

    // If it is unknown whether the disc is empty, the lines above say "n/a" and this whole group
    // is left out.
    if (info->valid.empty && !info->state.empty && info->valid.appendable) {
        infoLine(kTocType, tocTypeText(info->diskTocType));
        infoLine(kSessions, std::to_string(info->sessionCount));
        infoLine(kLastTrack, std::to_string(info->lastTrackNr));
        infoLine(kAppendable, info->state.appendable ? kYes : kNo);
        if (info->state.appendable) {
            // Block address 0 lies 150 blocks, or two seconds, into the disc's time scale. Adding
            // 150 makes address 0 read "0 (00:02:00)".
            infoLine(kLastSessionStart,
                std::to_string(info->lastSessionLba) + " (" + MsfTime(info->lastSessionLba + 150).text()
                    + ")");
            infoLine(kNewSessionStart,
                std::to_string(info->thisSessionLba) + " (" + MsfTime(info->thisSessionLba + 150).text()
                    + ")");
            // The comparison keeps the difference positive: capacity 360000 with a new session at
            // 100000 leaves 260000 blocks, while a start at or beyond the capacity gives no line.
            if (info->valid.capacity && info->capacity > info->thisSessionLba)
                infoLine(kRemainingCapacity, capacityText(long(info->capacity) - info->thisSessionLba));
        }
    }

    if (scsiDevice)
        scsiDevice->printCapacity();
}

// Returns 0 for an empty or appendable disc, 1 for a written disc that takes no further session,
// and 2 when the drive did not report enough to decide. An empty disc returns 0 without logging
// addresses, so success does not guarantee a line.
int cdrEngine::showMultiSessionInfo(const DiskInfo* info)
{
    if (!info->valid.empty)
        return 2;
    if (info->state.empty)
        return 0;
    if (!info->valid.appendable)
        return 2;
    if (!info->state.appendable)
        return 1;
    // The start of the last session and the start of the new one, as bare block addresses
    // separated by a comma without spaces.
    logMessage(logINFO, kMsInfoWhere, "%ld,%ld", long(info->lastSessionLba), long(info->thisSessionLba));
    return 0;
}
