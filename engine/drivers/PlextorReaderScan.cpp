/*
 * Fetches audio and sub-channel in one transfer and hands them out apart: samples packed into the
 * caller's buffer, sub-channel data as decoded records in a table owned by the driver. The PQ
 * option fixes the record type, the block length and the command's sub-code together, so these
 * must stay in step. Whether ISRCs are read separately decides both what analyzeTrack() does with
 * the scanned code and whether readAudioRange() analyses the tracks first.
 */
#include "engine/drivers/PlextorReaderScan.h"

#include "engine/core/Log.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <cstring>

PlextorReaderScan::PlextorReaderScan(ScsiDevice* device, int options)
    : PlextorReader(device, options)
{
    driverName_ = "Plextor CD-ROM Reader (scanning) - Version 1.0";
    for (SubChannel*& record : scanRecords_) {
        // A slot may already hold a record of the other type, so it is freed before the new one
        // goes in.
        delete record;
        if (options_ & OPT_PLEX_USE_PQ)
            record = new PQSubChannel16;
        else
            record = new PWSubChannel96;
    }
}

PlextorReaderScan::~PlextorReaderScan() = default;

bool PlextorReaderScan::readsIsrcSeparately() const
{
    return (options_ & OPT_PLEX_READ_ISRC) || ((options_ & OPT_PLEX_USE_PQ) && !(options_ & OPT_PLEX_PQ_BCD));
}

int PlextorReaderScan::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end,
    MsfTime* indexPositions, int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    const int result
        = analyzeTrackScan(mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
    // The scanned code is replaced only when it cannot be used or a separate read was asked for;
    // otherwise it stands.
    if (readsIsrcSeparately()) {
        isrcCode[0] = 0;
        if (mode == TrackData::AUDIO)
            readIsrc(trackNr, isrcCode);
    }
    return result;
}

int PlextorReaderScan::readSubChannels(
    TrackData::SubChannelMode, long block, long count, SubChannel*** records, unsigned char* audio)
{
    static const char* const where = "PlextorReaderScan::readSubChannels";
    const bool pq = options_ & OPT_PLEX_USE_PQ;
    // 2352 audio bytes plus 16 bytes of PQ or 96 of P-W.
    const long blockLength = pq ? 2368 : 2448;
    // The smallest of three limits applies. A 65536-byte buffer holds 27 blocks with PQ but only
    // 26 with P-W.
    count = std::min({ count, long(scanRecordCount_), long(transferBuffer_.size()) / blockLength });
    if (count <= 0)
        return 1;
    unsigned char cdb[12] = { 0xD8 };
    putBigEndian32(cdb + 2, block);
    cdb[7] = static_cast<unsigned char>(count >> 16);
    cdb[8] = static_cast<unsigned char>(count >> 8);
    cdb[9] = static_cast<unsigned char>(count);
    cdb[10] = pq ? 1 : 2;
    unsigned char* data = transferBuffer_.data();
    bool read = false;
    for (int attempt = 1; attempt <= 6 && !read; ++attempt)
        read = sendCmd(cdb, 12, nullptr, 0, data, int(count * blockLength), attempt == 6 ? 1 : 0) == 0;
    if (!read) {
        logMessage(logERR, where, "Reading of audio data failed at sector %ld.", block);
        return 1;
    }

    for (long i = 0; i < count; ++i) {
        unsigned char* sub = data + i * blockLength + 2352;
        SubChannel*& record = scanRecords_[size_t(i)];
        if (pq) {
            if (!(options_ & OPT_PLEX_PQ_BCD))
                for (int k = 1; k <= 9; ++k)
                    sub[k] = static_cast<unsigned char>(SubChannel::bcd(sub[k]));
            PQSubChannel16 form;
            std::unique_ptr<SubChannel> filled = form.makeFromData(sub);
            if (filled->qMode() != SubChannel::QMODE_INVALID)
                filled->setCrcCheck(0);
            // The old record is freed here, so pointers taken from an earlier call are invalid
            // after the next one.
            delete record;
            record = filled.release();
        } else {
            PWSubChannel96 form;
            delete record;
            record = form.makeFromData(sub).release();
        }
    }
    // Audio and sub-channel alternate in the transfer buffer, so each block is copied on its own
    // to close the gaps.
    if (audio)
        for (long i = 0; i < count; ++i)
            std::memcpy(audio + i * 2352, data + i * blockLength, 2352);
    if (records)
        *records = scanRecords_.data();
    return 0;
}

int PlextorReaderScan::readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
    int lastTrack, TrackReadInfo* infos)
{
    // The model number plays no part here, so known models also go through the paranoia reader and
    // not the repairing loop.
    if (!onTheFly_ && readsIsrcSeparately()
        && analyzeAudioTracks(range, firstTrack, lastTrack, infos, false, "PlextorReaderScan::readAudioRange")
            != 0)
        return 1;
    return readAudioRangeParanoia(range, fd, start, end, firstTrack, lastTrack, infos);
}
