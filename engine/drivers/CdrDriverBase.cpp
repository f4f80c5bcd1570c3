/*
 * Turns drive operations into SCSI command blocks and holds the settings that the read and write
 * layers share. Commands funnel through sendCmd, where 0 means success, and the helpers mostly
 * fold other results into 1. Mode pages are read and written in a ten-byte and a six-byte form,
 * which differ in header size and in how long a transfer they can describe. Replies are checked
 * against the number of bytes the drive claims to have sent before a page is copied out. Progress
 * calls end in one record passed to postProgress.
 */
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/scsi/ScsiDevice.h"

#include <algorithm>
#include <cstring>

namespace
{

const char* const kShouldNotComeHere = "Program Error: Shouldn't come here!";

} // namespace

// The transfer limit is lowered only when the device names a smaller positive maximum; zero or a
// negative value leaves kMaxTransferLength in place. The limit has to be settled before the buffer
// is sized from it, and CdrDriverRead divides the same value to size its record table. A null
// device is accepted here, and commands then fail in sendCmd.
CdrDriverBase::CdrDriverBase(ScsiDevice* device, int options)
    : options_(options)
    , device_(device)
    , maxTransferLength_(kMaxTransferLength)
{
    // Raw toc reading works through SG_IO, so OPT_DRV_GET_TOC_GENERIC is never forced here.
    if (device_ && device_->maxDataLength > 0 && device_->maxDataLength < maxTransferLength_)
        maxTransferLength_ = device_->maxDataLength;
    transferBuffer_.resize(size_t(maxTransferLength_));
}

CdrDriverBase::~CdrDriverBase() = default;

// May be null. The pointer is borrowed: the defaulted destructor does not delete it, so the device
// has to outlive the driver's use of it.
ScsiDevice* CdrDriverBase::scsiDevice() const
{
    return device_;
}

int CdrDriverBase::options() const
{
    return options_;
}

// After logging it answers 0, which writeZeros takes as a need to swap sample bytes when the
// encoding mode is 0.
int CdrDriverBase::bigEndianSamples() const
{
    logMessage(logERR, "CdrDriverBase::bigEndianSamples", "%s", kShouldNotComeHere);
    return 0;
}

int CdrDriverBase::currentSpeed()
{
    return speed_;
}

int CdrDriverBase::speed(int)
{
    logMessage(logERR, "CdrDriverBase::speed", "%s", kShouldNotComeHere);
    return 0;
}

int CdrDriverBase::setSimulate(bool on)
{
    simulate_ = on;
    return 0;
}

bool CdrDriverBase::simulate() const
{
    return simulate_;
}

int CdrDriverBase::setMultiSession(bool on)
{
    multiSession_ = on;
    return 0;
}

bool CdrDriverBase::multiSession() const
{
    return multiSession_;
}

// Descriptor 0 is valid and switches the mode on; negative values switch it off and are all stored
// as -1. The descriptor is not opened or closed here.
void CdrDriverBase::setOnTheFly(int fd)
{
    onTheFly_ = fd >= 0;
    onTheFlyFd_ = fd >= 0 ? fd : -1;
}

bool CdrDriverBase::onTheFly() const
{
    return onTheFly_;
}

bool CdrDriverBase::setForce(bool on)
{
    force_ = on;
    return force_;
}

bool CdrDriverBase::force() const
{
    return force_;
}

// Encoding mode 0 ignores the track mode, so MODE1 with SUBCHAN_RW gives 2352 + 96 = 2448 bytes.
// Encoding mode 1 depends on it, and the same track gives 2048 + 96 = 2144. Illegal input yields
// only the sub-channel part; without sub-channel data that is 0, a length writeData and writeZeros
// refuse.
int CdrDriverBase::blockSize(TrackData::Mode mode, TrackData::SubChannelMode kind) const
{
    const int sub = (kind == TrackData::SUBCHAN_RW || kind == TrackData::SUBCHAN_RW_RAW) ? 96 : 0;
    if (encodingMode_ == 0)
        return 2352 + sub;
    if (encodingMode_ != 1) {
        logMessage(logIntErr, "CdrDriverBase::blockSize", "Illegal encoding mode.");
        return sub;
    }
    switch (mode) {
    case TrackData::AUDIO:
        return 2352 + sub;
    case TrackData::MODE0:
        logMessage(logIntErr, "CdrDriverBase::blockSize", "Illegal mode.");
        return sub;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        return 2048 + sub;
    case TrackData::MODE2:
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
    case TrackData::MODE2_RAW:
        return 2336 + sub;
    }
    return sub;
}

// Returns 0 when the drive is ready, 2 when it says it is not ready and 1 on other failures. Error
// reporting is off in the command because not ready and unit attention are ordinary answers here;
// printError is called only for what remains.
int CdrDriverBase::testUnitReady(int)
{
    const unsigned char cdb[6] = {};
    switch (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 0)) {
    case 0:
        return 0;
    // Result 1 is also what sendCmd gives without a device, so returning here keeps the sense
    // lookup below from using a null pointer.
    case 1:
        return 1;
    default:
        break;
    }
    int count = 0;
    const unsigned char* sense = device_->senseData(&count);
    // The sense key is the low four bits of byte 2; the upper bits are flags, so 0x22 yields key
    // 2. With fewer than three bytes the key is -1, which matches neither test and ends as an
    // error.
    const int key = sense && count > 2 ? sense[2] & 0x0F : -1;
    if (key == 2)
        return 2;
    if (key == 6)
        return 0; // unit attention: the drive is there and answers
    device_->printError();
    return 1;
}

// Bit 0 of byte 4 selects start. Byte 1 stays zero, leaving the immediate bit clear, so the drive
// answers once the operation has finished.
int CdrDriverBase::startStopUnit(int start)
{
    unsigned char cdb[6] = { 0x1B };
    if (start)
        cdb[4] = 1;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "CdrDriverBase::startStopUnit", "Cannot start/stop unit.");
        return 1;
    }
    return 0;
}

// Bit 0 of byte 4 locks the medium. The lock is kept by the drive, so a call with a nonzero block
// needs a later call with 0 to release it.
int CdrDriverBase::preventMediumRemoval(int block)
{
    unsigned char cdb[6] = { 0x1E };
    if (block)
        cdb[4] = 1;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "CdrDriverBase::preventMediumRemoval", "Cannot prevent/allow medium removal.");
        return 1;
    }
    return 0;
}

int CdrDriverBase::rezeroUnit(int reportErrors)
{
    const unsigned char cdb[6] = { 0x01 };
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "CdrDriverBase::rezeroUnit", "Cannot rezero unit.");
        return 1;
    }
    return 0;
}

int CdrDriverBase::loadUnload(int)
{
    logMessage(logERR, "CdrDriverBase::loadUnload", "%s", kShouldNotComeHere);
    return 1;
}

// A zero address and block count make SYNCHRONIZE CACHE cover the whole medium. The command itself
// runs with error reporting off, but a failure is still logged here.
int CdrDriverBase::flushCache()
{
    const unsigned char cdb[10] = { 0x35 };
    if (sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 0) != 0) {
        logMessage(logERR, "CdrDriverBase::flushCache", "Cannot flush cache.");
        return 1;
    }
    return 0;
}

// The first four reply bytes hold the address of the last block, not a count: 00 00 03 E7 gives
// 999 for a medium of 1000 blocks. The other four, the block length, are ignored. lastBlock may be
// null and is left untouched on failure.
int CdrDriverBase::readCapacity(long* lastBlock, int reportErrors)
{
    const unsigned char cdb[10] = { 0x25 };
    unsigned char data[8] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 8, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "CdrDriverBase::readCapacity", "Cannot read capacity.");
        return 1;
    }
    if (lastBlock)
        *lastBlock = getBigEndian32(data);
    return 0;
}

// The device's result is passed on unchanged because testUnitReady tells 1 apart from other
// failures.
int CdrDriverBase::sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut,
    int dataOutLength, unsigned char* dataIn, int dataInLength, int reportErrors)
{
    if (!device_) {
        logMessage(logIntErr, "CdrDriverBase::sendCmd", "No device.");
        return 1;
    }
    return device_->sendCmd(cdb, cdbLength, dataOut, dataOutLength, dataIn, dataInLength, reportErrors);
}

int CdrDriverBase::getModePage(int pageCode, unsigned char* buffer, long bufferLength, unsigned char* header,
    unsigned char* blockDescriptor, int reportErrors)
{
    if (bufferLength < 0)
        bufferLength = 0;
    // The extra 108 bytes leave room for the eight-byte header and any block descriptors in front
    // of the page. The cap comes from the 16-bit length field in the command.
    const long allocation = std::min<long>(bufferLength + 108, 0xFFFF);
    std::vector<unsigned char> data(size_t(allocation), 0);
    unsigned char cdb[10] = { 0x5A };
    // Masking to six bits also clears the page control bits, which asks for the current values.
    cdb[2] = static_cast<unsigned char>(pageCode & 0x3F);
    putBigEndian16(cdb + 7, allocation);
    if (buffer)
        std::memset(buffer, 0, size_t(bufferLength));
    if (sendCmd(cdb, 10, nullptr, 0, data.data(), int(allocation), reportErrors) != 0)
        return 1;

    // The length field does not count its own two bytes. A header, one 8-byte descriptor and a
    // 16-byte page make 32 bytes, reported as 30; the page then starts at offset 16, and its
    // length byte holds 14.
    const long dataLength = getBigEndian16(data.data());
    const long descriptorLength = getBigEndian16(data.data() + 6);
    // Header and descriptor are handed out before the page is checked, so they may already be
    // overwritten when the method returns 1.
    if (header)
        std::memcpy(header, data.data(), 8);
    if (blockDescriptor) {
        if (descriptorLength >= 8)
            std::memcpy(blockDescriptor, data.data() + 8, 8);
        else
            std::memset(blockDescriptor, 0, 8);
    }
    // What the drive says it sent, never more than was asked for.
    const long received = std::min(dataLength + 2, allocation);
    const long pageOffset = 8 + descriptorLength;
    if (dataLength > descriptorLength + 6 && pageOffset + 2 <= received) {
        const long pageLength = long(data[size_t(pageOffset) + 1]) + 2;
        // A short buffer gets the start of the page; a longer one keeps the zeros written earlier
        // behind it. If the drive sent fewer bytes than wanted, nothing is copied and the call
        // fails.
        const long wanted = std::min(bufferLength, pageLength);
        if (wanted <= received - pageOffset) {
            if (buffer)
                std::memcpy(buffer, data.data() + pageOffset, size_t(wanted));
            return 0;
        }
    }
    logMessage(logERR, "CdrDriverBase::getModePage", "No mode page data received.");
    return 1;
}

// The length a page says it has, when the caller holds that many bytes; else -1 (reported).
static long fittingPageLength(const unsigned char* page, long pageBytes, const char* where)
{
    // The length byte leaves out the page code and itself, hence the two added. A length byte of
    // 10 needs 12 bytes: a 12-byte buffer passes, an 11-byte one fails.
    const long pageLength = page && pageBytes >= 2 ? long(page[1]) + 2 : -1;
    if (pageLength < 0 || pageLength > pageBytes) {
        logMessage(logERR, where, "Mode page 0x%02x of %ld bytes does not fit in %ld bytes.",
            page && pageBytes > 0 ? page[0] & 0x3F : 0, pageLength, pageBytes);
        return -1;
    }
    return pageLength;
}

int CdrDriverBase::setModePage(const unsigned char* page, long pageBytes, const unsigned char* header,
    const unsigned char* blockDescriptor, int reportErrors)
{
    const long pageLength = fittingPageLength(page, pageBytes, "CdrDriverBase::setModePage");
    if (pageLength < 0)
        return 1;
    // A 12-byte page with a block descriptor makes a list of 8 + 8 + 12 = 28 bytes.
    const long listLength = pageLength + 8 + (blockDescriptor ? 8 : 0);
    std::vector<unsigned char> list(size_t(listLength), 0);
    if (header) {
        std::memcpy(list.data(), header, 8);
        // A header obtained from getModePage can be passed in: its data length is reserved when
        // sending, so it is cleared along with bytes 4 and 5.
        list[0] = list[1] = list[4] = list[5] = 0;
    }
    long at = 8;
    // The descriptor length is written from what this list really contains, overriding the value
    // in the caller's header; otherwise the drive would look for the page at the wrong offset.
    if (blockDescriptor) {
        putBigEndian16(list.data() + 6, 8);
        std::memcpy(list.data() + at, blockDescriptor, 8);
        at += 8;
    } else {
        putBigEndian16(list.data() + 6, 0);
    }
    std::memcpy(list.data() + at, page, size_t(pageLength));

    unsigned char cdb[10] = { 0x55, 0x10 };
    putBigEndian16(cdb + 7, listLength);
    return sendCmd(cdb, 10, list.data(), int(listLength), nullptr, 0, reportErrors) == 0 ? 0 : 1;
}

int CdrDriverBase::getModePage6(int pageCode, unsigned char* buffer, long bufferLength, unsigned char* header,
    unsigned char* blockDescriptor, int reportErrors)
{
    if (bufferLength < 0)
        bufferLength = 0;
    const long allocation = bufferLength + 104;
    std::vector<unsigned char> data(size_t(allocation), 0);
    unsigned char cdb[6] = { 0x1A };
    cdb[2] = static_cast<unsigned char>(pageCode & 0x3F);
    // The six-byte command has a one-byte length. Buffers over 151 bytes push the allocation past
    // 255, so length 0 is sent and the call ends in failure.
    cdb[4] = allocation <= 255 ? static_cast<unsigned char>(allocation) : 0;
    if (buffer)
        std::memset(buffer, 0, size_t(bufferLength));
    if (sendCmd(cdb, 6, nullptr, 0, data.data(), int(allocation), reportErrors) != 0)
        return 1;

    const long dataLength = data[0];
    const long descriptorLength = data[3];
    if (header)
        std::memcpy(header, data.data(), 4);
    if (blockDescriptor) {
        if (descriptorLength >= 8)
            std::memcpy(blockDescriptor, data.data() + 4, 8);
        else
            std::memset(blockDescriptor, 0, 8);
    }
    // The one-byte length field excludes itself, hence the one added. The requested length bounds
    // the result too, because the local buffer can be larger than what was asked for.
    const long received = std::min({ dataLength + 1, allocation, long(cdb[4]) });
    const long pageOffset = 4 + descriptorLength;
    if (dataLength > descriptorLength + 4 && pageOffset + 2 <= received) {
        const long pageLength = long(data[size_t(pageOffset) + 1]) + 2;
        const long wanted = std::min(bufferLength, pageLength);
        if (wanted <= received - pageOffset) {
            if (buffer)
                std::memcpy(buffer, data.data() + pageOffset, size_t(wanted));
            return 0;
        }
    }
    logMessage(logERR, "CdrDriverBase::getModePage6", "No mode page data received.");
    return 1;
}

int CdrDriverBase::setModePage6(const unsigned char* page, long pageBytes, const unsigned char* header,
    const unsigned char* blockDescriptor, int reportErrors)
{
    const long pageLength = fittingPageLength(page, pageBytes, "CdrDriverBase::setModePage6");
    if (pageLength < 0)
        return 1;
    const long listLength = pageLength + 4 + (blockDescriptor ? 8 : 0);
    // The list length must fit one byte, which allows a page of 251 bytes, or 243 with a block
    // descriptor.
    if (listLength > 255) {
        logMessage(logIntErr, "CdrDriverBase::setModePage6", "Mode page too long for MODE SELECT(6).");
        return 1;
    }
    std::vector<unsigned char> list(size_t(listLength), 0);
    if (header) {
        std::memcpy(list.data(), header, 4);
        list[0] = 0;
    }
    long at = 4;
    if (blockDescriptor) {
        list[3] = 8;
        std::memcpy(list.data() + at, blockDescriptor, 8);
        at += 8;
    } else {
        list[3] = 0;
    }
    std::memcpy(list.data() + at, page, size_t(pageLength));

    unsigned char cdb[6] = { 0x15, 0x10 };
    cdb[4] = static_cast<unsigned char>(listLength);
    return sendCmd(cdb, 6, list.data(), int(listLength), nullptr, 0, reportErrors) == 0 ? 0 : 1;
}

// Sends a four-byte header and one block descriptor with no page behind them, 12 bytes in all. The
// length is split into three big-endian bytes: 2352 becomes 00 09 30.
int CdrDriverBase::setBlockSize(long blockLength, unsigned char densityCode)
{
    if (blockLength == blockLength_)
        return 0;
    unsigned char cdb[6] = { 0x15 };
    cdb[4] = 12;
    unsigned char list[12] = {};
    list[3] = 8; // block descriptor length
    list[4] = densityCode;
    list[9] = static_cast<unsigned char>(blockLength >> 16);
    list[10] = static_cast<unsigned char>(blockLength >> 8);
    list[11] = static_cast<unsigned char>(blockLength);
    if (sendCmd(cdb, 6, list, 12, nullptr, 0, 1) != 0) {
        logMessage(logERR, "CdrDriverBase::setBlockSize", "Cannot set block size.");
        return 1;
    }
    // Remembered only after the drive has accepted it, so a failed call is sent again next time.
    blockLength_ = blockLength;
    return 0;
}

int CdrDriverBase::blankDisk(int)
{
    logMessage(logERR, "CdrDriverBase::blankDisk", "Erasing is not supported by this driver.");
    return 1;
}

// Compares addresses rather than pointers, so two device objects for the same drive match. A
// driver without a device matches nothing, not even itself.
int CdrDriverBase::sameDevice(const CdrDriverBase* other) const
{
    if (!other || !device_ || !other->device_)
        return 0;
    return device_->address() == other->device_->address() ? 1 : 0;
}

void CdrDriverBase::postReadProgress(
    int status, int totalTracks, int track, int trackProgress, int totalProgress)
{
    postWriteProgress(status, totalTracks, track, trackProgress, totalProgress, 0);
}

void CdrDriverBase::postWriteProgress(
    int status, int totalTracks, int track, int trackProgress, int totalProgress, int bufferFill)
{
    // The record lives on the stack, so its address is valid only until postProgress returns.
    const CdrProgress progress = { status, totalTracks, track, trackProgress, totalProgress, bufferFill };
    postProgress(&progress);
}

// Blanking has no tracks, so the value travels as the total progress, under status 6.
void CdrDriverBase::postBlankProgress(int progress)
{
    postWriteProgress(6, 0, 0, 0, progress, 0);
}
