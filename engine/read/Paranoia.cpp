// Verified audio reading through the cdparanoia library. The library reads through a drive
// record of its own; here that record is filled by hand: our read function (which reads
// through the driver's audioRead) and a one-track toc that covers the range being read.
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/read/ReadSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-variable"
extern "C" {
#include <cdda_interface.h>
#include <cdda_paranoia.h>
}
#pragma GCC diagnostic pop

// The drive record comes first, so the library's record pointer leads back to the rest.
struct ParanoiaState {
    cdrom_drive drive;
    CdrDriverRead* driver = nullptr;
    long blocksPerRead = 0;
    long rangeStart = 0;
    long rangeEnd = 0;
    cdrom_paranoia* handle = nullptr;
};

namespace
{

// The library keeps per-drive data behind this pointer (its read timing among it) and expects
// it to exist; the record is opaque, so a generous zeroed block stands in for it.
constexpr size_t kPrivateDataBytes = 4096;

bool hostIsBigEndian()
{
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

void releaseParanoia(ParanoiaState* state)
{
    if (!state)
        return;
    if (state->handle)
        paranoia_free(state->handle);
    std::free(state->drive.private_data);
    delete state;
}

// Called by the library at times even without a wish for progress.
void ignoreProgress(long, int)
{
}

} // namespace

// Reads `sectors` blocks from `begin` for the library. The library's cache model also asks
// with no buffer and for blocks outside the range: those are zeros and change no state.
static long readForParanoia(cdrom_drive* drive, void* buffer, long begin, long sectors)
{
    ParanoiaState* state = reinterpret_cast<ParanoiaState*>(drive);
    if (sectors <= 0)
        return 0;
    if (!buffer)
        return sectors;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, size_t(sectors) * 2352);
    const long from = std::max(begin, state->rangeStart);
    const long to = std::min(begin + sectors, state->rangeEnd);
    for (long block = from; block < to;) {
        const long n = std::min(state->blocksPerRead, to - block);
        state->driver->paranoiaRead(out + (block - begin) * 2352, block, n);
        block += n;
    }
    return sectors;
}

void CdrDriverRead::paranoiaRead(unsigned char* buffer, long block, long count)
{
    audioRead(TrackData::SUBCHAN_NONE, paranoiaBigEndian_, buffer, block, count);
}

void CdrDriverRead::setParanoiaMode(int level)
{
    switch (level) {
    case 0:
        paranoiaMode_ = 0;
        break;
    case 1:
        paranoiaMode_ = 0xDE;
        break;
    case 2:
        paranoiaMode_ = 0xC7;
        break;
    default:
        paranoiaMode_ = 0xDF;
        break;
    }
}

int CdrDriverRead::readAudioRangeParanoia(ReadProgressRange* range, int fd, long start, long end,
    int firstTrack, int lastTrack, TrackReadInfo* infos)
{
    static const char* const where = "CdrDriverRead::readAudioRangeParanoia";
    if (end <= start)
        return 0;

    if (paranoia_)
        paranoiaRelease_(paranoia_);
    paranoia_ = nullptr;
    // A fresh handle per range: the library's record of the disc is the range.
    ParanoiaState* state = new ParanoiaState();
    paranoia_ = state;
    paranoiaRelease_ = releaseParanoia;
    state->driver = this;
    state->blocksPerRead = scanRecordCount_;
    state->rangeStart = start;
    state->rangeEnd = end;

    cdrom_drive& d = state->drive;
    d.opened = 1;
    d.cdda_fd = -1;
    d.ioctl_fd = -1;
    d.interface = TEST_INTERFACE;
    d.bigendianp = hostIsBigEndian() ? 1 : 0; // as delivered: the library swaps nothing
    d.nsectors = int(state->blocksPerRead);
    d.tracks = 1;
    d.disc_toc[0].bFlags = 0;
    d.disc_toc[0].bTrack = 1;
    d.disc_toc[0].dwStartSector = int32_t(start);
    d.disc_toc[1].bFlags = 0;
    d.disc_toc[1].bTrack = 0xAA;
    d.disc_toc[1].dwStartSector = int32_t(end);
    d.audio_first_sector = start;
    d.audio_last_sector = end - 1;
    d.errordest = CDDA_MESSAGE_FORGETIT;
    d.messagedest = CDDA_MESSAGE_FORGETIT;
    d.read_audio = readForParanoia;
    d.private_data = static_cast<cdda_private_data_t*>(std::calloc(1, kPrivateDataBytes));
    if (!d.private_data) {
        logMessage(logERR, where, "Cannot allocate the audio verification context.");
        return 1;
    }
    state->handle = paranoia_init(&d);
    if (!state->handle) {
        logMessage(logERR, where, "Cannot create the audio verification context.");
        return 1;
    }
    paranoia_modeset(state->handle, paranoiaMode_);
    paranoia_seek(state->handle, start, SEEK_SET);

    resetAudioReadState(range, start, end, firstTrack, lastTrack, infos);
    logMessage(logINFO, where, "Track %d...", firstTrack + 1);
    TrackReadInfo& lastInfo = infos[lastTrack];
    lastInfo.bytesWritten = 0;

    unsigned char block[2352];
    for (long b = start; b < end; ++b) {
        const int16_t* samples = paranoia_read(state->handle, ignoreProgress);
        if (!samples) {
            logMessage(logERR, where, "Cannot read audio sector %ld.", b);
            return 1;
        }
        std::memcpy(block, samples, sizeof block);
        if (!paranoiaBigEndian_)
            swapSampleBytes(block, 588);
        if (read_support::writeAll(fd, block, sizeof block, where, logWARN, "Disc full?") != 0)
            return 1;
        lastInfo.bytesWritten += 2352;
    }
    if (audioRead_.crcErrors > 0)
        logMessage(logWARN, where, "Found %ld Q sub-channels with CRC errors.", audioRead_.crcErrors);
    return audioReadOutcome(where);
}
