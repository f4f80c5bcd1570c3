/*
 * Supplies the reading side shared by the vendor recorder drivers, with variant_ choosing between
 * the drives' data forms. readSubChannels reads audio and Q together through readCdDa into
 * transferBuffer_ and turns each Q part into a record in scanRecords_. Outside the Sony variant
 * the Q bytes are rearranged first, and ISRCs are asked for with a separate command instead of
 * being taken from the track scan. The disc-level reads delegate to CdrDriverCommon and then set
 * the block size where needed.
 */
#include "engine/drivers/vendor/VendorReadDriver.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Only the pointer to tagClass is kept, so the text must outlive the driver; a string literal
// does.
VendorReadDriver::VendorReadDriver(ScsiDevice* device, int options, Variant variant, const char* tagClass)
    : CdrDriverCommon(device, options)
    , variant_(variant)
    , tagClass_(tagClass)
{
    readBigEndianSamples_ = 0;
    makePqScanRecords();
}

VendorReadDriver::~VendorReadDriver() = default;

// Frees whatever each slot holds and puts a PQ record there, because readSubChannels calls
// makeFromData on the slot's present record.
void VendorReadDriver::makePqScanRecords()
{
    for (SubChannel*& record : scanRecords_) {
        delete record;
        record = new PQSubChannel16;
    }
}

// The text lives in one member buffer and is overwritten by the next call, so use it at once and
// never take two tags in one expression.
const char* VendorReadDriver::tag(const char* operation)
{
    std::snprintf(tagText_, sizeof tagText_, "%s::%s", tagClass_, operation);
    return tagText_;
}

int VendorReadDriver::readCatalog(Toc* toc, long, long)
{
    // READ SUB-CHANNEL with the Q bit (0x40) set; format 2 asks for the catalog number, and format
    // 3 in readIsrc for a track's ISRC.
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x02 };
    cdb[8] = 24;
    unsigned char data[24] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, sizeof data, 1) != 0) {
        logMessage(logERR, tag("readCatalog"), "Cannot get catalog number.");
        return 0;
    }
    // The top bit of byte 8 tells whether the drive found a number; without it the digits mean
    // nothing.
    if (!(data[8] & 0x80) || !toc)
        return 0;
    char catalog[14] = {};
    std::memcpy(catalog, data + 9, 13);
    return toc->setCatalog(catalog) == 0 ? 1 : 0;
}

// Needs room for 13 characters, the code and its final zero. The text is emptied first, so callers
// recognise a find by a non-empty string, not by the return value.
int VendorReadDriver::readIsrc(int trackNr, char* isrcCode)
{
    if (!isrcCode)
        return 0;
    isrcCode[0] = 0;
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x03 };
    cdb[6] = static_cast<unsigned char>(trackNr);
    cdb[8] = 24;
    unsigned char data[24] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, sizeof data, 1) != 0) {
        logMessage(logERR, tag("readIsrc"), "Cannot get ISRC code.");
        return 0;
    }
    if (data[8] & 0x80) {
        std::memcpy(isrcCode, data + 9, 12);
        isrcCode[12] = 0;
    }
    return 0;
}

long VendorReadDriver::readTrackData(
    TrackData::Mode mode, TrackData::SubChannelMode, long block, long count, unsigned char* buffer)
{
    // 5/63 and 5/64: the range runs into a block of another mode, read up to it.
    static const unsigned char kIllegalModeAscs[] = { 0x63, 0x64 };
    return readTrackData2340(tag("readTrackData"), mode, block, count, buffer, kIllegalModeAscs,
        int(sizeof kIllegalModeAscs), variant_ == Sony);
}

// Fills transferBuffer_ with kAudioWithQ bytes per block, 2352 of audio and then the Q data; the
// caller has to keep the count within the buffer. Up to six attempts are made, and only the last
// one reports its error.
int VendorReadDriver::readCdDa(long block, long count)
{
    unsigned char cdb[12] = { 0xD8 };
    putBigEndian32(cdb + 2, block);
    putBigEndian32(cdb + 6, count);
    cdb[10] = 1;
    for (int attempt = 1; attempt <= 6; ++attempt)
        if (sendCmd(cdb, 12, nullptr, 0, transferBuffer_.data(), int(count * kAudioWithQ), attempt == 6) == 0)
            return 0;
    return 1;
}

int VendorReadDriver::readSubChannels(
    TrackData::SubChannelMode, long block, long count, SubChannel*** records, unsigned char* audio)
{
    // Keeps the request within both the record slots and the transfer buffer before anything is
    // read.
    if (count <= 0 || count > scanRecordCount_ || count * kAudioWithQ > maxTransferLength_) {
        logMessage(
            logIntErr, tag("readSubChannels"), "Cannot read %ld blocks of sub-channel data at once.", count);
        return 1;
    }
    if (readCdDa(block, count) != 0)
        return 1;

    for (long i = 0; i < count; ++i) {
        const unsigned char* delivered = transferBuffer_.data() + i * kAudioWithQ + 2352;
        unsigned char q[16];
        std::memcpy(q, delivered, 16);
        if (variant_ != Sony) {
            // CONTROL and ADR come as two bytes and the zero byte is missing.
            q[0] = static_cast<unsigned char>(delivered[0] << 4 | (delivered[1] & 0x0F));
            std::memmove(q + 1, delivered + 2, 5);
            q[6] = 0;
        }
        SubChannel*& record = scanRecords_[size_t(i)];
        // The new record is made from the old one, so the old one can be deleted only afterwards.
        // The reference then puts the new one into the slot.
        SubChannel* filled = record->makeFromData(q).release();
        delete record;
        record = filled;
        if (variant_ != Sony) {
            // The checksum is computed from the rebuilt frame, so the consistency check is what
            // decides whether the frame is accepted.
            if (record->checkConsistency())
                record->computeCrc();
        } else if (record->qMode() != SubChannel::QMODE_INVALID) {
            record->setCrcCheck(0);
        }
        if (audio)
            std::memcpy(audio + i * 2352, transferBuffer_.data() + i * kAudioWithQ, 2352);
    }
    if (records)
        *records = scanRecords_.data();
    return 0;
}

// Asks twice, first for the header to learn the length and then for the whole table. The caller
// owns the result and frees it with delete[]. Failure, the Yamaha variant and a table without
// descriptors all give null with a count of 0.
CdRawTocEntry* VendorReadDriver::getRawToc(int session, int* count)
{
    if (count)
        *count = 0;
    if (variant_ == Yamaha)
        return nullptr;
    const char* failed = variant_ == Teac ? "Cannot read raw disc toc." : "Cannot read disc toc.";
    unsigned char cdb[10] = { 0x43 };
    cdb[6] = static_cast<unsigned char>(session);
    cdb[9] = 0x80;

    unsigned char head[4] = {};
    putBigEndian16(cdb + 7, sizeof head);
    if (sendCmd(cdb, 10, nullptr, 0, head, sizeof head, 1) != 0) {
        logMessage(logERR, tag("getRawToc"), "%s", failed);
        return nullptr;
    }
    // The length field does not count its own two bytes, hence + 2; the cap is the most that the
    // 16-bit length in the command can ask for.
    const long length = std::min<long>(getBigEndian16(head) + 2, 0xFFFF);
    logMessage(logDEBUG, tag("getRawToc"), "Raw toc data len: %ld", length);
    if (variant_ == Teac && length == 4)
        return nullptr;
    if (length < 4)
        return nullptr;

    std::vector<unsigned char> data(size_t(length), 0);
    putBigEndian16(cdb + 7, length);
    if (sendCmd(cdb, 10, nullptr, 0, data.data(), int(length), 1) != 0) {
        logMessage(logERR, tag("getRawToc"), "%s", failed);
        return nullptr;
    }
    // Descriptors beyond the bytes asked for are not there.
    const long announced = std::min<long>(getBigEndian16(data.data()) + 2, length);
    // Descriptors of 11 bytes follow the 4-byte header: 48 bytes hold (48 - 4) / 11 = 4 of them.
    const int n = int(std::max<long>(0, announced - 4) / 11);
    if (n == 0)
        return nullptr;
    CdRawTocEntry* entries = new CdRawTocEntry[size_t(n)];
    for (int i = 0; i < n; ++i) {
        const unsigned char* d = data.data() + 4 + 11 * i;
        CdRawTocEntry& e = entries[i];
        e.session = d[0];
        e.adrCtl = d[1];
        e.point = d[3];
        // TeacCdr55::diskInfo takes the start of the next session from these three fields of the
        // B0 entry.
        if (variant_ == Teac) {
            e.min = d[4];
            e.sec = d[5];
            e.frame = d[6];
        }
        e.pmin = d[8];
        e.psec = d[9];
        e.pframe = d[10];
    }
    if (count)
        *count = n;
    return entries;
}

int VendorReadDriver::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end,
    MsfTime* indexPositions, int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    const int result
        = analyzeTrackScan(mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
    // Outside the Sony variant the scan's ISRC is dropped and the drive is asked for it, for audio
    // tracks only.
    if (variant_ != Sony && isrcCode) {
        isrcCode[0] = 0;
        if (mode == TrackData::AUDIO)
            readIsrc(trackNr, isrcCode);
    }
    return result;
}

// Outside the Sony variant the ISRCs are collected before the audio, unless the copy is on the
// fly. Tracks count from 0 here but from 1 in the command and the messages.
int VendorReadDriver::readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
    int lastTrack, TrackReadInfo* infos)
{
    if (variant_ != Sony && !onTheFly() && infos) {
        const int n = range && range->trackCount > 0 ? range->trackCount : 1;
        logMessage(logDEBUG, tag("readAudioRange"), "Analyzing...");
        for (int i = firstTrack; i <= lastTrack; ++i) {
            // Progress is in thousandths: with four tracks, track index 1 runs from 250 to 500 in
            // total.
            postReadProgress(1, n, i + 1, 0, i * 1000 / n);
            logMessage(logINFO, tag("readAudioRange"), "Track %d...", i + 1);
            infos[i].isrcCode[0] = 0;
            readIsrc(i + 1, infos[i].isrcCode);
            if (infos[i].isrcCode[0])
                logMessage(logDEBUG, tag("readAudioRange"), "Found ISRC code.");
            postReadProgress(1, n, i + 1, 1000, (i + 1) * 1000 / n);
        }
        logMessage(logDEBUG, tag("readAudioRange"), "Reading...");
    }
    return readAudioRangeParanoia(range, fd, start, end, firstTrack, lastTrack, infos);
}

Toc* VendorReadDriver::readDiskToc(int session, const char* audioFilename)
{
    Toc* toc = CdrDriverCommon::readDiskToc(session, audioFilename);
    // The block size is set to 2048 whether or not a toc came back.
    setBlockSize(2048, 0);
    return toc;
}

Toc* VendorReadDriver::readDisk(int session, const char* dataFilename)
{
    Toc* toc = CdrDriverCommon::readDisk(session, dataFilename);
    if (variant_ != Sony)
        setBlockSize(2048, 0);
    return toc;
}
