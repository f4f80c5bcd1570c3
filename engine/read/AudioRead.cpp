// Reading runs of audio tracks: the streaming reader and the block handler that both audio
// readers share, which follows tracks, index marks, pre-gaps and ISRCs in the sub-channel.
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/encode/SubChannel.h"
#include "engine/read/ReadSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Prepares the state that audioRead carries from call to call, and must run before the first block
// of a range. Errors and counts of an earlier range are dropped here, and audioReadOutcome later
// judges what has gathered since. `range` and `infos` are kept as pointers, so both must live
// until the range is read. `infos` needs an entry after `lastTrack`, because a track's end is
// taken from the start of the next one.
void CdrDriverRead::resetAudioReadState(
    ReadProgressRange* range, long start, long end, int firstTrack, int lastTrack, TrackReadInfo* infos)
{
    audioRead_ = AudioReadState();
    audioRead_.range = range;
    audioRead_.firstTrackIndex = firstTrack;
    audioRead_.lastTrackIndex = lastTrack;
    audioRead_.lastBlockSeen = start + 149;
    // Accepted positions are absolute disc times, which run 150 ahead of block numbers. With start
    // 0 the first block has time 150, just above 149, and is accepted.
    audioRead_.lastBlockAccepted = start + 149;
    audioRead_.currentTrackIndex = firstTrack;
    // Starting at index 1 keeps the first track's own index 1 from being treated as a new mark.
    audioRead_.currentIndexNr = 1;
    audioReadInfos_ = infos;
    audioRangeStart_ = start;
    audioRangeEnd_ = end;
}

int CdrDriverRead::audioReadOutcome(const char* where)
{
    // The error flag stays set once any read has failed, so one bad stretch fails the whole range,
    // but only after the rest has been read.
    if (!audioRead_.readError)
        return 0;
    logMessage(
        logERR, where, "Some audio blocks could not be read; the image would hold silence in their place.");
    return 1;
}

// Returns `count` even when the read fails: the buffer then holds zeros and readError is set, so
// callers learn of it through audioReadOutcome.
long CdrDriverRead::audioRead(
    TrackData::SubChannelMode kind, int bigEndian, unsigned char* buffer, long block, long count)
{
    static const char* const where = "CdrDriverRead::audioRead";
    const long blockBytes = 2352 + TrackData::subChannelLength(kind);
    SubChannel** records = nullptr;
    if (readSubChannels(kind, block, count, &records, buffer) != 0) {
        std::memset(buffer, 0, size_t(count * blockBytes));
        // Only the first failure since the reset is logged, so a damaged disc does not flood the
        // log.
        if (!audioRead_.readError)
            logMessage(logWARN, where, "Cannot read audio blocks %ld-%ld.", block, block + count - 1);
        audioRead_.readError = true;
        return count;
    }

    // Samples are swapped when the drive's order differs from the wanted one, and the driver
    // option reverses that decision.
    bool swap = readBigEndianSamples_ != bigEndian;
    if (options_ & OPT_DRV_SWAP_READ_SAMPLES)
        swap = !swap;
    if (swap)
        for (long i = 0; i < count; ++i)
            swapSampleBytes(buffer + i * blockBytes, 588);

    TrackReadInfo* infos = audioReadInfos_;
    AudioReadState& s = audioRead_;
    if (!infos || !s.range)
        return count;
    const int last = s.lastTrackIndex;
    auto trackEnd = [&](int index) { return infos[index + 1].start; };

    // Only forward movement posts progress, so blocks read again do not make the display jump
    // back.
    if (block > s.lastBlockSeen) {
        const TrackReadInfo& current = infos[s.currentTrackIndex];
        const long length = trackEnd(s.currentTrackIndex) - current.start;
        const long position = block - current.start;
        const long span = s.range->leadOutStart - s.range->firstBlock;
        const long done = block + count - s.range->firstBlock;
        // Both values are in thousandths, with 0 in place of a division by a zero length. Block
        // 2500 of a track that starts at 1000 and is 3000 long gives 500.
        postReadProgress(2, s.range->trackCount, s.currentTrackIndex + 1,
            position > 0 && length > 0 ? int(position * 1000 / length) : 0,
            done > 0 && span > 0 ? int(done * 1000 / span) : 0);
        s.lastBlockSeen = block;
    }

    if (!records) {
        // Tracks follow the toc. Only blocks of the range move the state, and only forwards:
        // the verifying reader goes back and looks ahead.
        if (block >= audioRangeStart_ && block < audioRangeEnd_) {
            int k = s.currentTrackIndex;
            // One read may pass several short tracks, so this loops, but never beyond the last
            // track of the run.
            while (k < last && trackEnd(k) <= block)
                ++k;
            if (k > s.currentTrackIndex) {
                s.currentTrackIndex = k;
                logMessage(logINFO, where, "Track %d...", k + 1);
            }
            // At most one line per second of audio (75 blocks). Block 9150 prints as 02:02:00.
            if (block > s.lastProgressBlock + 75) {
                logMessage(logPROGRESS_TEXT, where, "%02d:%02d:00", int(block / 4500), int(block / 75 % 60));
                s.lastProgressBlock = block;
            }
        }
        return count;
    }

    for (long i = 0; i < count; ++i) {
        const SubChannel* r = records[i];
        const long at = block + i;
        if (at < audioRangeStart_ || at >= audioRangeEnd_)
            continue;
        // A missing or damaged record is counted and skipped, leaving track and index as the last
        // good one set them.
        if (!r || !r->checkCrc() || !r->checkConsistency()) {
            ++s.crcErrors;
            continue;
        }
        if (r->qMode() == SubChannel::QMODE1_DATA) {
            const int t = r->trackNumber();
            const long a = MsfTime(r->absMinute(), r->absSecond(), r->absFrame()).blocks();
            // Drops tracks outside the run, positions already passed and positions at or beyond
            // the track's end. There is no check against the track's start, because a pre-gap
            // already carries the next track's number while lying before it.
            if (t - 1 < s.firstTrackIndex || t - 1 > last || a <= s.lastBlockAccepted
                || a - 150 >= trackEnd(t - 1))
                continue;
            s.lastBlockAccepted = a;
            if (a - 150 > s.lastProgressBlock + 75) {
                const long lba = a - 150;
                logMessage(logPROGRESS_TEXT, where, "%02d:%02d:00", int(lba / 4500), int(lba / 75 % 60));
                s.lastProgressBlock = lba;
            }
            const int index = r->indexNumber();
            const MsfTime relative(r->minute(), r->second(), r->frame());
            TrackReadInfo& info = infos[t - 1];
            if (t - 1 == s.currentTrackIndex && index == s.currentIndexNr + 1) {
                // The step from index 0 to 1 is the start of the track and not a mark to store.
                // Marks beyond kMaxIndexCount are logged but not kept.
                if (index > 1) {
                    logMessage(logINFO, where, "Found index %d at: %s", index, relative.text().c_str());
                    if (info.indexCnt < TrackReadInfo::kMaxIndexCount)
                        info.index[info.indexCnt++] = relative.blocks();
                }
            } else if (t - 1 == s.currentTrackIndex + 1) {
                logMessage(logINFO, where, "Track %d...", t);
                // Relative time counts down to zero during a pre-gap, so the first accepted block
                // gives its length: 00:02:00 is stored as 150.
                if (index == 0) {
                    info.pregap = relative.blocks();
                    logMessage(logINFO, where, "Found pre-gap: %s", relative.text().c_str());
                }
            }
            s.currentIndexNr = index;
            s.currentTrackIndex = t - 1;
        } else if (r->qMode() == SubChannel::QMODE3) {
            TrackReadInfo& info = infos[s.currentTrackIndex];
            // The first ISRC found for a track is kept. An empty code leaves the field unset, so a
            // later record can still fill it.
            if (!info.isrcCode[0]) {
                logMessage(logINFO, where, "Found ISRC code.");
                const std::string isrc = r->isrc();
                const size_t n = std::min<size_t>(isrc.size(), 12);
                std::memcpy(info.isrcCode, isrc.data(), n);
                info.isrcCode[n] = 0;
            }
        }
    }
    return count;
}

int CdrDriverRead::readAudioRangeStream(ReadProgressRange* range, int fd, long start, long end,
    int firstTrack, int lastTrack, TrackReadInfo* infos)
{
    static const char* const where = "CdrDriverRead::readAudioRangeStream";
    const TrackData::SubChannelMode kind = subChanReadMode_;
    const long blockBytes = 2352 + TrackData::subChannelLength(kind);
    // Limited by the transfer size and the number of scan records, but at least one block, or the
    // loop below would never advance.
    const long perRead = std::max(1L, std::min<long>(maxTransferLength_ / blockBytes, scanRecordCount_));
    std::vector<unsigned char> buffer(size_t(perRead * blockBytes));

    resetAudioReadState(range, start, end, firstTrack, lastTrack, infos);
    logMessage(logINFO, where, "Track %d...", firstTrack + 1);
    TrackReadInfo& lastInfo = infos[lastTrack];
    // The byte count of the whole run, sub-channel bytes included, is gathered in the last track's
    // entry.
    lastInfo.bytesWritten = 0;

    while (start < end) {
        const long n = std::min(perRead, end - start);
        // The result needs no check: unreadable blocks arrive as zeros and are written too, so
        // later audio keeps its place in the file.
        audioRead(kind, 1, buffer.data(), start, n);
        if (read_support::writeAll(fd, buffer.data(), n * blockBytes, where) != 0)
            return 1;
        lastInfo.bytesWritten += n * blockBytes;
        start += n;
    }
    // Sub-channel errors affect only marks and codes, so they are reported without failing the
    // read.
    if (audioRead_.crcErrors > 0)
        logMessage(logERR, where, "Found %ld Q sub-channels with CRC errors.", audioRead_.crcErrors);
    return audioReadOutcome(where);
}
