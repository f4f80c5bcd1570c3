// Reading a disc into an image: the toc of a session with each track's mode, analysis and
// file, the image of all tracks, the toc built over it, and the data-track reader.
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/read/ReadSupport.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/crtio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Bit 2 of the control nibble marks a data track, so 0x14 is data and 0x10 is audio.
bool isDataTrack(const CdTocEntry& e)
{
    return e.adrCtl & 0x04;
}

// Only meant for a sub-channel kind that was refused. SUBCHAN_NONE passes checkSubChanReadCaps, so
// it does not get here, and whatever is not RW is reported as RW_RAW.
const char* subChannelKindName(TrackData::SubChannelMode kind)
{
    return kind == TrackData::SUBCHAN_RW ? "RW" : "RW_RAW";
}

// Splits a file name at the "." that starts its extension (in the last path component).
void splitExtension(const std::string& name, std::string& base, std::string& extension)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a directory: "a.b/disc" has its dot at 1 and its
    // slash at 3, so the whole name is the base. Otherwise the extension keeps its dot, and base +
    // extension gives the name back.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        base = name;
        extension.clear();
    } else {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

} // namespace

// Returns 1 when a track of this mode can be read with the chosen sub-channel kind, 0 when it
// cannot. Reading without sub-channels needs no capability, and an unknown kind counts as
// unsupported.
int CdrDriverRead::checkSubChanReadCaps(TrackData::Mode mode, unsigned long caps) const
{
    const bool audio = mode == TrackData::AUDIO;
    switch (subChanReadMode_) {
    case TrackData::SUBCHAN_NONE:
        return 1;
    case TrackData::SUBCHAN_RW:
        return (caps & (audio ? RC_AUDIO_RW_COOKED : RC_DATA_RW_COOKED)) ? 1 : 0;
    case TrackData::SUBCHAN_RW_RAW:
        if (audio)
            return (caps & (RC_AUDIO_PW_RAW | 0x04)) ? 1 : 0;
        return (caps & (RC_DATA_PW_RAW | 0x80)) ? 1 : 0;
    }
    return 0;
}

// Neighbouring audio tracks share one file, so each track of a run must get the same name. With
// tracks 1-3 audio, 4 data and 5 audio, and the name "disc.wav", track 2 gets "disc_1-3.wav",
// track 4 gets "disc_4" and track 5 gets "disc_5-5.wav". If there is just one audio run it gets
// plain "disc.wav".
std::string CdrDriverRead::trackFileName(
    int i, const CdTocEntry* toc, int trackCount, const char* base, const char* extension)
{
    const std::string b = base ? base : "";
    const std::string ext = extension ? extension : "";
    // The name "-" is passed through for every track, with no number or extension.
    if (b == "-")
        return b;
    if (isDataTrack(toc[i]))
        return b + "_" + std::to_string(i + 1);
    int first = i;
    while (first > 0 && !isDataTrack(toc[first - 1]))
        --first;
    int last = i;
    // The bound is the track count, which keeps the lead-out entry behind the last track out of
    // the run.
    while (last + 1 < trackCount && !isDataTrack(toc[last + 1]))
        ++last;
    bool otherAudio = false;
    for (int k = 0; k < trackCount; ++k)
        if ((k < first || k > last) && !isDataTrack(toc[k]))
            otherAudio = true;
    if (!otherAudio)
        return b + ext;
    return b + "_" + std::to_string(first + 1) + "-" + std::to_string(last + 1) + ext;
}

// Builds the per-track table that both readDiskToc and readDisk work from. On success the caller
// owns the returned array and the one stored in tocOut, both to be freed with delete[]. On failure
// it returns null and leaves tocOut and countOut untouched. The table has one entry more than
// countOut says: the lead-out, so that entry i + 1 exists for the last track too.
TrackReadInfo* CdrDriverRead::prepareTrackInfos(int session, const char* fileName, bool perTrackNames,
    const char* where, CdTocEntry** tocOut, int* countOut)
{
    int entries = 0;
    std::unique_ptr<CdTocEntry[]> toc(getToc(session, &entries));
    if (!toc)
        return nullptr;
    // The lead-out is counted among the entries, so a single entry means there is no track.
    if (entries < 2) {
        logMessage(logWARN, where, "No tracks on disc.");
        return nullptr;
    }
    printCdToc(toc.get(), entries, logTOC);
    const int count = entries - 1;
    readCapabilities_ = getReadCapabilities(toc.get(), count);

    std::string base, extension;
    splitExtension(fileName ? fileName : "", base, extension);

    std::unique_ptr<TrackReadInfo[]> infos(new TrackReadInfo[size_t(count + 1)]);
    for (int i = 0; i < count; ++i) {
        const CdTocEntry& e = toc[i];
        TrackData::Mode mode = TrackData::AUDIO;
        if (isDataTrack(e)) {
            mode = getTrackMode(i + 1, e.start);
            // MODE0 stands for "not determined" here. It must not survive, because readDataTrack
            // refuses it and buildToc uses it as the mode before the first track.
            if (mode == TrackData::MODE0) {
                logMessage(logWARN, where, "Cannot determine mode of data track %d - asuming MODE1.", i + 1);
                mode = TrackData::MODE1;
            }
            if (rawDataRead_) {
                if (mode == TrackData::MODE1)
                    mode = TrackData::MODE1_RAW;
                else if (mode == TrackData::MODE2 || mode == TrackData::MODE2_FORM1
                    || mode == TrackData::MODE2_FORM2 || mode == TrackData::MODE2_FORM_MIX)
                    mode = TrackData::MODE2_RAW;
            } else if (mode == TrackData::MODE2_FORM1 || mode == TrackData::MODE2_FORM2) {
                // Both forms become the mixed mode, so neighbouring Form 1 and Form 2 tracks
                // compare as equal and no mode-change gap is assumed between them.
                mode = TrackData::MODE2_FORM_MIX;
            }
        }
        // Tested with the final mode, as the capability bits differ between audio and data. One
        // unsupported track refuses the whole disc before any track content is copied.
        if (!checkSubChanReadCaps(mode, readCapabilities_)) {
            logMessage(logERR, where, "This drive does not support %s sub-channel reading.",
                subChannelKindName(subChanReadMode_));
            return nullptr;
        }
        TrackReadInfo& info = infos[i];
        info.trackNr = e.track;
        info.ctl = e.adrCtl & 0x0F;
        info.mode = mode;
        info.start = e.start;
        info.filename = perTrackNames ? trackFileName(i, toc.get(), count, base.c_str(), extension.c_str())
                                      : std::string(fileName ? fileName : "");
    }
    // The lead-out takes the mode of the last track, so comparing neighbours finds no mode change
    // at the end of the disc and no 150-block gap is cut off there. On a track-at-once source the
    // link blocks are taken off here, which is why the callers subtract nothing more for the last
    // track.
    TrackReadInfo& leadOut = infos[count];
    leadOut.trackNr = 0xAA;
    leadOut.mode = infos[count - 1].mode;
    leadOut.start = toc[count].start - (sourceTao_ ? taoLinkBlocks_ : 0);

    *tocOut = toc.release();
    *countOut = count;
    return infos.release();
}

// Builds a toc without copying the tracks. Each pass works out where track i ends and stores the
// pre-gap of track i + 1, so the tracks must be handled in order. The caller owns the result; it
// is null if the table cannot be built or an audio track cannot be analysed.
Toc* CdrDriverRead::readDiskToc(int session, const char* audioFilename)
{
    static const char* const where = "CdrDriverRead::readDiskToc";
    CdTocEntry* rawToc = nullptr;
    int count = 0;
    std::unique_ptr<TrackReadInfo[]> infos(
        prepareTrackInfos(session, audioFilename, true, where, &rawToc, &count));
    if (!infos)
        return nullptr;
    std::unique_ptr<CdTocEntry[]> toc(rawToc);

    // In the first session, whatever lies between block 0 and the first track is its pre-gap: a
    // start of 32 gives 32 blocks.
    infos[0].pregap = session == 1 ? infos[0].start : 0;
    // Indexed up to count below, so it needs an entry for the lead-out as well as for the tracks.
    const std::vector<long> sameMode = sameModePregaps(infos.get(), count);
    for (int i = 0; i < count; ++i) {
        TrackReadInfo& info = infos[i];
        TrackReadInfo& next = infos[i + 1];
        const bool last = i == count - 1;
        // Blocks before the next start that do not belong to this track. With an audio track
        // followed by data at block 20000, the end is 19850 and the data track gets a pre-gap of
        // 150. On a track-at-once source the link blocks are added to that, but not between two
        // audio tracks, whose gap comes from the analysis.
        long adjust = 0;
        if (sourceTao_)
            adjust = !last && (info.mode != TrackData::AUDIO || next.mode != TrackData::AUDIO)
                ? taoLinkBlocks_ + 150
                : 0;
        else
            adjust = info.mode != next.mode ? 150 : 0;
        const long end = next.start - adjust;

        logMessage(logINFO, where, "Analyzing track %02d (%s): start %s, length %s...", info.trackNr,
            TrackData::modeName(info.mode), MsfTime(int32_t(info.start)).text().c_str(),
            MsfTime(int32_t(end - info.start)).text().c_str());
        if (info.pregap > 0)
            logMessage(logINFO, where, "Found pre-gap: %s", MsfTime(int32_t(info.pregap)).text().c_str());

        char isrc[13] = {};
        unsigned char ctl = 0;
        MsfTime positions[TrackReadInfo::kMaxIndexCount];
        int indexCount = 0;
        if (info.mode != TrackData::AUDIO) {
            next.pregap = adjust > 0 ? adjust : sameMode[size_t(i) + 1];
        } else if (fastToc_) {
            // A failed ISRC read is not an error; the code is emptied so that a partial result is
            // not stored.
            if (readIsrc(info.trackNr, isrc) != 0)
                isrc[0] = 0;
            // The fast path does not search for pre-gaps, so between two audio tracks this is 0
            // and the gap stays part of the earlier track. Index marks and control flags are not
            // gathered either.
            next.pregap = adjust;
        } else {
            long pregap = 0;
            // No pre-gap is asked for on the last track, since only the lead-out follows it.
            if (analyzeTrack(TrackData::AUDIO, info.trackNr, info.start, end, positions, &indexCount,
                    last ? nullptr : &pregap, isrc, &ctl)
                != 0)
                return nullptr;
            // A gap known from the mode change wins over the measured one, because the end passed
            // to the analysis was already shortened by it.
            next.pregap = adjust > 0 ? adjust : pregap;
        }
        if (isrc[0]) {
            logMessage(logINFO, where, "Found ISRC code.");
            std::memcpy(info.isrcCode, isrc, sizeof info.isrcCode);
            info.isrcCode[12] = 0;
        }
        // Keeps the count within both the positions array and info.index, whatever the analysis
        // reported.
        info.indexCnt = std::clamp(indexCount, 0, int(TrackReadInfo::kMaxIndexCount));
        for (int k = 0; k < info.indexCnt; ++k)
            info.index[k] = positions[k].blocks();

        // ctl stays 0 for data tracks and on the fast path, so the comparison runs only after an
        // analysis that set this bit. It just logs: the toc is built from info.ctl, which came
        // from the disc's TOC.
        if (ctl & 0x80) {
            const unsigned char tocCtl = toc[i].adrCtl;
            bool same = true;
            if ((ctl & 0x01) != (tocCtl & 0x01)) {
                logMessage(logWARN, where,
                    "Pre-emphasis flag of track differs from TOC - toc file contains TOC setting.");
                same = false;
            }
            if ((ctl & 0x08) != (tocCtl & 0x08)) {
                logMessage(logWARN, where,
                    "2-/4-channel-audio  flag of track differs from TOC - toc file contains TOC setting.");
                same = false;
            }
            if (same)
                logMessage(logINFO, where, "Control nibbles of track match CD-TOC settings.");
        }
    }

    // False means that the first track's pre-gap is taken from the audio file, true that it is
    // written into the toc as silence. Only the first session can have it in the file.
    bool zeroFirst = true;
    if (onTheFly_)
        zeroFirst = !(session == 1 && !(options_ & OPT_DRV_NO_PREGAP_READ));
    else
        zeroFirst = !(session == 1 && !zeroFirstPregap_);

    Toc* result = buildToc(infos.get(), count + 1, zeroFirst);
    if (result) {
        if (!(options_ & OPT_DRV_NO_CDTEXT_READ))
            readCdTextData(result);
        if (readCatalog(result, infos[0].start, infos[count].start) == 1)
            logMessage(logINFO, where, "Found disc catalogue number.");
    }
    return result;
}

// Copies all tracks one after another into a single image and builds the toc over it. Data tracks
// are read singly, audio tracks in whole runs. The blocks chosen here must agree with the pre-gaps
// stored in infos, because buildToc derives file offsets and lengths from them. The caller owns
// the result; null means failure.
Toc* CdrDriverRead::readDisk(int session, const char* dataFilename)
{
    static const char* const where = "CdrDriverRead::readDisk";
    CdTocEntry* rawToc = nullptr;
    int count = 0;
    std::unique_ptr<TrackReadInfo[]> infos(
        prepareTrackInfos(session, dataFilename, false, where, &rawToc, &count));
    if (!infos)
        return nullptr;
    std::unique_ptr<CdTocEntry[]> toc(rawToc);

    // The image is written beside its place and moved there only when the whole disc was
    // read, so a failed read leaves an earlier file of that name as it was.
    int fd = onTheFlyFd_;
    platform::StagedFile staged(dataFilename ? dataFilename : "");
    // When reading on the fly the data goes to the descriptor already in onTheFlyFd_, and the
    // staged file is neither opened nor committed.
    if (!onTheFly_) {
        if (!staged.open()) {
            logMessage(logERR, where, "Cannot open \"%s\" for writing: %s", dataFilename,
                std::strerror(staged.error()));
            return nullptr;
        }
        fd = staged.descriptor();
    }

    ReadProgressRange range;
    range.trackCount = count;
    range.firstBlock = infos[0].start;
    range.leadOutStart = infos[count].start;
    const bool notFirst = session != 1;
    const long link = taoLinkBlocks_ + 150;
    const std::vector<long> sameMode = sameModePregaps(infos.get(), count);

    bool failed = false;
    int i = 0;
    while (i < count) {
        TrackReadInfo& info = infos[i];
        const bool firstOfDisc = i == 0 && session == 1;
        if (info.mode != TrackData::AUDIO) {
            if (firstOfDisc)
                info.pregap = info.start;
            else if (sourceTao_)
                info.pregap = link;
            else
                info.pregap = i > 0 && info.mode != infos[i - 1].mode ? 150 : sameMode[size_t(i)];
            const TrackReadInfo& next = infos[i + 1];
            // A pre-gap of the track's own mode (a Video CD's movie tracks) holds sectors of
            // their own, sub-headers and all: it is read with the track, not made up of zeros.
            info.pregapInImage = i > 0 && !sourceTao_ && info.pregap > 0 && info.mode == infos[i - 1].mode;
            // With a start of 10000 and a gap of 150 in the track's own mode, reading begins at
            // 9850. The track before it ends at the same block, since its end is reduced by the
            // same sameMode entry, so no block is read twice or left out.
            const long s = info.start - (info.pregapInImage ? info.pregap : 0);
            long e = next.start;
            if (sourceTao_)
                e -= i + 1 < count ? link : 0;
            else if (next.mode != info.mode)
                e -= 150;
            else
                e -= sameMode[size_t(i) + 1];
            logMessage(logINFO, where, "Copying data track %d (%s): start %s, length %s to \"%s\"...",
                info.trackNr, TrackData::modeName(info.mode), MsfTime(int32_t(s)).text().c_str(),
                MsfTime(int32_t(e - s)).text().c_str(), dataFilename);
            if (readDataTrack(&range, fd, s, e, &info) != 0) {
                failed = true;
                break;
            }
            ++i;
            continue;
        }

        // j ends on the first track after the audio run, or on the lead-out entry when the run
        // closes the disc. Only the first track of the run gets its pre-gap set here.
        int j = i + 1;
        while (j < count && infos[j].mode == TrackData::AUDIO)
            ++j;
        if (firstOfDisc)
            info.pregap = info.start;
        else if (sourceTao_)
            info.pregap = link;
        else
            info.pregap = i > 0 ? 150 : 0;
        long s = info.start;
        long e = infos[j].start;
        // Reading from block 0 puts the disc's first pre-gap into the image. The flag passed to
        // buildToc below tests the same option and must stay in step, or every offset in the first
        // audio run would be shifted.
        if (firstOfDisc && !(options_ & OPT_DRV_NO_PREGAP_READ))
            s = 0;
        if (!sourceTao_) {
            // At the lead-out the modes are equal, so the last run is read to its full length.
            if (infos[j - 1].mode != infos[j].mode)
                e -= 150;
        } else if (j < count) {
            e -= link;
        }
        logMessage(logINFO, where, "Copying audio tracks %d-%d: start %s, length %s to \"%s\"...", i + 1, j,
            MsfTime(int32_t(s)).text().c_str(), MsfTime(int32_t(e - s)).text().c_str(), dataFilename);
        if (readAudioRange(&range, fd, s, e, i, j - 1, infos.get()) != 0) {
            failed = true;
            break;
        }
        i = j;
    }

    Toc* result = nullptr;
    if (!failed) {
        result = buildToc(infos.get(), count + 1, notFirst || (options_ & OPT_DRV_NO_PREGAP_READ));
        if (!onTheFly_ && result) {
            readCdTextData(result);
            if (readCatalog(result, infos[0].start, infos[count].start) == 1)
                logMessage(logDEBUG, where, "Found disk catalogue number.");
        }
        // Reports the track and the whole disc as finished, on a scale of 0 to 1000.
        postReadProgress(2, count, count, 1000, 1000);
    }
    if (onTheFly_ || !result)
        return result; // a failed read leaves no staged file behind
    // Without the image in place the toc would refer to a file that is not there, so it is dropped
    // and the call fails.
    if (!staged.commit()) {
        logMessage(logERR, where, "Cannot write \"%s\": %s", dataFilename, std::strerror(staged.error()));
        delete result;
        result = nullptr;
    }
    return result;
}

// Turns the track table into a toc whose pieces point into the image. n counts the lead-out, so n
// - 1 tracks are made and fewer than two entries give null. Gaps that were not copied become
// generated pieces with no file behind them. The caller owns the result.
Toc* CdrDriverRead::buildToc(TrackReadInfo* infos, int n, bool zeroFirstPregap)
{
    if (n < 2)
        return nullptr;
    auto toc = std::make_unique<Toc>();
    const TrackData::SubChannelMode kind = subChanReadMode_;
    uint64_t byteOffset = 0;
    // No prepared track has MODE0, so the first track always counts as a mode change and sets
    // runStart.
    TrackData::Mode lastMode = TrackData::MODE0;
    long runStart = 0;
    bool dataSeen = false;
    bool xaSeen = false;

    for (int i = 0; i < n - 1; ++i) {
        const TrackReadInfo& a = infos[i];
        const TrackReadInfo& b = infos[i + 1];
        switch (a.mode) {
        case TrackData::MODE1:
        case TrackData::MODE2:
        case TrackData::MODE1_RAW:
            dataSeen = true;
            break;
        case TrackData::MODE2_FORM1:
        case TrackData::MODE2_FORM2:
        case TrackData::MODE2_FORM_MIX:
        case TrackData::MODE2_RAW:
            xaSeen = true;
            break;
        default:
            break;
        }
        const bool modeChanged = a.mode != lastMode;
        if (modeChanged) {
            // The disc block that corresponds to byteOffset in the file for an audio run. It is 0
            // when the first pre-gap was read into the image along with the track.
            runStart = i > 0 || zeroFirstPregap ? a.start : 0;
            lastMode = a.mode;
        }

        Track track(a.mode, kind);
        track.setCopyPermitted(a.ctl & 0x02);
        track.setPreEmphasis(a.ctl & 0x01);
        track.setFourChannelAudio(a.ctl & 0x08);
        if (a.isrcCode[0])
            track.setIsrc(a.isrcCode);

        const char* file = a.filename.c_str();
        const uint64_t unit = uint64_t(TrackData::blockSize(a.mode, kind));
        // A negative length becomes 0; cast directly to unsigned it would turn into a huge one.
        auto blocks = [](long v) { return uint64_t(std::max(0L, v)); };
        if (a.mode != TrackData::AUDIO) {
            // The track ends where the next one's pre-gap begins. The fill is taken off because it
            // is appended below as a generated piece.
            const long length = b.start - b.pregap - a.start - a.fill;
            if (a.pregapInImage) {
                track.appendPiece(
                    TrackData(a.mode, kind, file, byteOffset, unit * blocks(a.pregap + length)));
            } else {
                if (a.pregap > 0)
                    track.appendPiece(TrackData(a.mode, kind, unit * blocks(a.pregap)));
                track.appendPiece(TrackData(a.mode, kind, file, byteOffset, unit * blocks(length)));
            }
            if (a.fill > 0)
                track.appendPiece(TrackData(a.mode, kind, unit * blocks(a.fill)));
        } else {
            // The first track also counts as continuing when its pre-gap is in the file, since its
            // data then begins with the gap and not at its start block.
            const bool continuesRun = !modeChanged || (i == 0 && !zeroFirstPregap);
            if (kind != TrackData::SUBCHAN_NONE) {
                if (continuesRun) {
                    // The piece covers the pre-gap and the track. With runStart 0, a start of
                    // 10000, a pre-gap of 100, and a next track at 20000 with a pre-gap of 50, it
                    // begins at block 9900 and is 10050 blocks long. It ends at 19950, exactly
                    // where the next piece begins.
                    track.appendPiece(TrackData(TrackData::AUDIO, kind, file,
                        byteOffset + unit * blocks(a.start - a.pregap - runStart),
                        unit * blocks(b.start + a.pregap - b.pregap - a.start)));
                } else {
                    if (a.pregap > 0)
                        track.appendPiece(TrackData(TrackData::AUDIO, kind, unit * blocks(a.pregap)));
                    track.appendPiece(TrackData(TrackData::AUDIO, kind, file, byteOffset,
                        unit * blocks(b.start - b.pregap - a.start)));
                }
            } else {
                const uint64_t samples = MsfTime::kSamplesPerBlock;
                if (continuesRun) {
                    // The same ranges as with sub-channels, but the position in the run is given
                    // in samples next to the byte offset, not added to it.
                    track.appendPiece(
                        TrackData(file, byteOffset, samples * blocks(a.start - a.pregap - runStart),
                            samples * blocks(b.start + a.pregap - b.pregap - a.start)));
                } else {
                    if (a.pregap > 0)
                        track.appendPiece(TrackData(samples * blocks(a.pregap)));
                    track.appendPiece(
                        TrackData(file, byteOffset, 0, samples * blocks(b.start - b.pregap - a.start)));
                }
            }
        }
        // The piece list begins with the pre-gap, so the track proper starts that many blocks in.
        track.setStart(MsfTime(int32_t(a.pregap)));
        for (int k = 0; k < a.indexCnt && k < TrackReadInfo::kMaxIndexCount; ++k)
            track.appendIndexMark(MsfTime(int32_t(a.index[k])));
        toc->appendTrack(&track);
        // Within an audio run the offset must stand still, as each piece is placed relative to the
        // start of the run. That holds when the bytes of the run are credited to its last track,
        // as readAudioRangeParanoia does.
        byteOffset += uint64_t(std::max(0L, a.bytesWritten));
    }
    // One Mode 2 form or raw Mode 2 track is enough for CD_ROM_XA, even beside Mode 1 tracks.
    toc->setDiscType(xaSeen ? Toc::CD_ROM_XA : dataSeen ? Toc::CD_ROM : Toc::CD_DA);
    return toc.release();
}

// Copies blocks start up to, but not including, end to fd and returns 0 or 1. Each block of the
// range yields exactly one block of output, read, replaced or padded, because buildToc computes
// lengths from block numbers. info->bytesWritten is reset here and counts what was written.
int CdrDriverRead::readDataTrack(ReadProgressRange* range, int fd, long start, long end, TrackReadInfo* info)
{
    static const char* const where = "CdrDriverRead::readDataTrack";
    // A tail this long may be missing from a data track (run-out and link blocks); more is an error.
    static constexpr long kMaxPaddedTail = 300;

    TrackData::Mode mode = info->mode;
    long blockLength = 0;
    switch (mode) {
    case TrackData::AUDIO:
    case TrackData::MODE0:
        logMessage(logIntErr, where, "Illegal mode.");
        return 1;
    case TrackData::MODE1:
        blockLength = 2048;
        break;
    case TrackData::MODE2:
        blockLength = 2336;
        break;
    case TrackData::MODE1_RAW:
    case TrackData::MODE2_RAW:
        blockLength = 2352;
        break;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
        blockLength = 2336;
        // Stored back as well, so that buildToc uses the block size that was really written.
        mode = info->mode = TrackData::MODE2_FORM_MIX;
        break;
    }
    const TrackData::SubChannelMode kind = subChanReadMode_;
    blockLength += TrackData::subChannelLength(kind);
    const bool raw = mode == TrackData::MODE1_RAW || mode == TrackData::MODE2_RAW;
    const int rawModeByte = mode == TrackData::MODE1_RAW ? 1 : 2;
    info->bytesWritten = 0;

    // Sized for the largest block, 2352 bytes plus 96 of sub-channel data, so a request fits
    // whatever the mode. A limit of 64512 bytes gives 26 blocks; the minimum of 1 keeps the loop
    // moving.
    const long perReadMax = std::max(1L, long(maxTransferLength_ / 2448));
    std::vector<unsigned char> buffer(size_t(perReadMax * blockLength));
    const long total = end - start;
    long remaining = total;
    long goodReads = 0;
    long perRead = perReadMax;
    long lastProgress = start;
    bool shortRead = false;

    auto write = [&](const unsigned char* data, long bytes) {
        if (read_support::writeAll(fd, data, bytes, where) != 0)
            return false;
        info->bytesWritten += bytes;
        return true;
    };

    while (remaining > 0) {
        // After a drop to single blocks, full requests return only after a stretch without
        // trouble: with 26 blocks per request, after 53 good reads.
        if (perRead < perReadMax && goodReads > 2 * perReadMax)
            perRead = perReadMax;
        const long n = std::min(perRead, remaining);
        const long got = readTrackData(mode, kind, start, n, buffer.data());
        if (got == -1) {
            logMessage(logERR, where, "Read error while copying data from track.");
            return 1;
        }
        if (got == -2) {
            // Cooked data has no usable content for such a sector, so the copy stops. Raw reading
            // carries on with a substitute.
            if (!raw) {
                logMessage(logERR, where,
                    "L-EC error around sector %ld while copying data from track. Use option 'read-raw' to "
                    "ignore "
                    "L-EC errors.",
                    start);
                return 1;
            }
            goodReads = 0;
            // Nothing was written and start has not moved, so the same blocks are read again
            // singly and only the bad ones are lost.
            if (n >= 2) {
                perRead = 1;
                continue;
            }
            logMessage(logWARN, where, "Found L-EC error at sector %ld - ignored.", start);
            // The substitute keeps the image the right length, so later sectors stay at their
            // offsets.
            std::vector<unsigned char> block(size_t(blockLength), 0);
            read_support::replacementSector(block.data(), start, rawModeByte, int(blockLength));
            if (!write(block.data(), blockLength))
                return 1;
            ++start;
            --remaining;
            continue;
        }
        if (got < 0 || got > n) {
            logMessage(logERR, where, "Read error while copying data from track.");
            return 1;
        }
        ++goodReads;
        if (got > 0 && !write(buffer.data(), got * blockLength))
            return 1;
        if (start > lastProgress + 75) {
            // 75 blocks make a second and 4500 a minute: block 10000 is shown as 02:13:00.
            logMessage(logPROGRESS_TEXT, where, "%02d:%02d:00", int(start / 4500), int(start / 75 % 60));
            const long done = total - remaining;
            const long span = range ? range->leadOutStart - range->firstBlock : 0;
            const long position = range ? start - range->firstBlock : 0;
            postReadProgress(2, range ? range->trackCount : 0, info->trackNr,
                total > 0 ? int(done * 1000 / total) : 0,
                position > 0 && span > 0 ? int(position * 1000 / span) : 0);
            lastProgress = start;
        }
        remaining -= got;
        start += got;
        if (got < n) {
            // A short read: find the first block that does not read, one block at a time.
            if (n > 1) {
                // The blocks that did arrive are already written and start is past them. If 10 of
                // 26 came, the single reads go on from the 11th.
                perRead = 1;
                goodReads = 0;
                continue;
            }
            shortRead = true;
            break;
        }
    }

    if (shortRead && remaining > 0) {
        // Missing blocks at the very end are tolerated up to the limit; a longer gap means that
        // real data could not be read.
        if (remaining > kMaxPaddedTail) {
            logMessage(logERR, where, "Cannot read sector %ld of the track (%ld sectors are left to read).",
                start, remaining);
            return 1;
        }
        logMessage(logWARN, where, "Padding with %ld zero sectors.", remaining);
        std::vector<unsigned char> block(size_t(blockLength), 0);
        for (long k = 0; k < remaining; ++k) {
            // A raw sector carries its own address, so the head is rebuilt for each one while the
            // rest of the block stays zero. Cooked blocks are plain zeros.
            if (raw)
                read_support::rawSectorHead(block.data(), start + k, rawModeByte);
            if (!write(block.data(), blockLength))
                return 1;
        }
    }
    return 0;
}
