/*
 * Records a whole disc in raw mode, with the host building the sub-channel part of every block.
 * initDao comes first: it settles the sub-channel mode by trying write parameters on the drive,
 * then derives from it the block length, the buffers and the address range for CD-TEXT. startDao
 * and finishDao send the lead-in, first gap and lead-out through writeZeros, while writeData joins
 * main data with encoded P-Q records. The position in the CD-TEXT records is kept between
 * writeData calls, so blocks have to be written in ascending order. finishDao drops the buffers,
 * so another recording has to start at initDao again.
 */
#include "engine/drivers/GenericMMCraw.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/CdTextEncoder.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// The lead-in start of the ATIP as a logical block address (before 100:02:00 wraps).
long leadInLba(const MsfTime& leadInStart)
{
    // 100:02:00 is 450150 blocks at 75 per second, and lead-in times lie below it, so the address
    // comes out negative: 97:26:60 is 438510 blocks and gives -11640.
    return long(leadInStart.blocks()) - 450150;
}

} // namespace

GenericMMCraw::GenericMMCraw(ScsiDevice* device, int options)
    : GenericMMC(device, options)
{
    // These members belong to the base class, so they are assigned in the body and not in the
    // initializer list.
    driverName_ = "Generic SCSI-3/MMC (raw writing) - Version 2.0";
    encodingMode_ = 0;
}

GenericMMCraw::~GenericMMCraw() = default;

int GenericMMCraw::setMultiSession(bool on)
{
    // Switching it off succeeds; switching it on returns the error value 1, because
    // setWriteParameters clears the multi-session bits in page byte 3 anyway.
    return on ? 1 : 0;
}

int GenericMMCraw::subChannelEncodingMode(TrackData::SubChannelMode kind) const
{
    // Until setSubChannelMode has settled on a mode nothing can be ruled out, so even kinds that a
    // later mode turns down give 0.
    if (subChannelMode_ == 0)
        return 0;
    // Mode 1 has 16-byte records without room for R-W data, so both R-W kinds give -1 there.
    switch (kind) {
    case TrackData::SUBCHAN_RW:
        return subChannelMode_ == 2 ? 0 : -1;
    case TrackData::SUBCHAN_RW_RAW:
        return subChannelMode_ == 3 ? 1 : -1;
    default:
        return 0;
    }
}

// Reads page 5, changes only the fields raw writing needs and sends it back. A nonzero result also
// means "the drive does not take this block type", which is how setSubChannelMode probes for a
// usable mode.
int GenericMMCraw::setWriteParameters(int dataBlockType)
{
    static const char* const where = "GenericMMCraw::setWriteParameters";
    unsigned char page[56];
    if (getModePage(5, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve write parameters mode page.");
        return 1;
    }
    // The top bit of byte 0 (PS) is only meaningful when a page is read and is reserved in MODE
    // SELECT, so it is cleared before the page goes back.
    page[0] &= 0x7F;
    // The mask keeps bits 5 to 7 and clears the test-write bit with the old write type: 0x52
    // becomes 0x42, then 0x43. With simulation on, the next step makes it 0x53.
    page[2] = static_cast<unsigned char>((page[2] & 0xE3) | 0x03); // raw, no test write
    if (simulate_)
        page[2] |= 0x10;
    applyBurnProof(page, where, logWARN);
    page[3] = 0; // no multi-session, no packets, track mode 0
    page[4] = static_cast<unsigned char>(dataBlockType & 15);
    page[8] = 0;
    return setModePage(page, sizeof page, nullptr, nullptr, 0) == 0 ? 0 : 1;
}

int GenericMMCraw::getSubChannelModeFromToc()
{
    int mode = 0;
    TrackCursor cursor(toc_);
    for (const Track* track = cursor.first(); track; track = cursor.next()) {
        // The maximum keeps an RW track from lowering a 3 set by an earlier RW_RAW track: RW_RAW
        // followed by RW still gives 3. The result stays 0 if no track brings R-W data.
        if (track->subChannelType() == TrackData::SUBCHAN_RW)
            mode = std::max(mode, 2);
        else if (track->subChannelType() == TrackData::SUBCHAN_RW_RAW)
            mode = 3;
    }
    logMessage(
        logDEBUG, "GenericMMCraw::getSubChannelModeFromToc", "Sub-channel mode requested by toc: %d", mode);
    return mode;
}

int GenericMMCraw::setSubChannelMode()
{
    static const char* const where = "GenericMMCraw::setSubChannelMode";
    // Old choices are dropped first, since an empty subChannelForm_ is what tells the later steps
    // that a mode is still to be found.
    subChannelForm_.reset();
    subChannelMode_ = 0;

    // CD-TEXT goes first because it accepts mode 3 only. If that works, the toc's own request is
    // not consulted.
    if (cdTextEncoder_) {
        if (setWriteParameters(3) == 0) {
            subChannelForm_ = std::make_unique<PWSubChannel96>();
            subChannelMode_ = 3;
        } else {
            // Without the encoder the later steps treat the disc as having no CD-TEXT, so with
            // 'force' the ordinary mode search below takes over.
            cdTextEncoder_.reset();
            logMessage(force_ ? logWARN : logERR, where,
                "Cannot write CD-TEXT data because the 96 byte raw P-W sub-channel data mode is not "
                "supported.");
            if (!force_) {
                logMessage(logERR, where, "Use option 'force' to ignore this error.");
                return 1;
            }
            logMessage(logWARN, where, "Ignored because of 'force' option.");
        }
    }

    if (!subChannelForm_) {
        const int requested = getSubChannelModeFromToc();
        if (requested > 0) {
            // The search only goes upwards from the request: 2 may end up as 3, while 3 has no
            // alternative. It stops at the first accepted mode, which leaves page 5 set to that
            // mode.
            for (int mode = requested; mode <= 3; ++mode) {
                if (setWriteParameters(mode) == 0) {
                    if (mode == 1)
                        subChannelForm_ = std::make_unique<PQSubChannel16>();
                    else
                        subChannelForm_ = std::make_unique<PWSubChannel96>();
                    subChannelMode_ = mode;
                    break;
                }
            }
            if (!subChannelForm_) {
                logMessage(logERR, where,
                    "Cannot setup sub-channel writing mode for sub-channel data defined in the toc-file.");
                return 1;
            }
        } else {
            // With no R-W data to carry, the short 16-byte form is tried first and the 96-byte
            // forms serve as fallbacks.
            for (int mode : { 1, 3, 2 }) {
                if (setWriteParameters(mode) == 0) {
                    if (mode == 1)
                        subChannelForm_ = std::make_unique<PQSubChannel16>();
                    else
                        subChannelForm_ = std::make_unique<PWSubChannel96>();
                    subChannelMode_ = mode;
                    break;
                }
            }
            if (!subChannelForm_) {
                logMessage(logERR, where, "Cannot setup disk-at-once writing for this drive.");
                return 1;
            }
        }
    }

    switch (subChannelMode_) {
    case 1:
        logMessage(logDEBUG, where, "Using 16 byte P-Q sub-channel data mode.");
        break;
    case 2:
        logMessage(logDEBUG, where, "Using 96 byte packed P-W sub-channel data mode.");
        break;
    default:
        logMessage(logDEBUG, where,
            cdTextEncoder_ ? "Using 96 byte raw P-W sub-channel data mode for CD-TEXT."
                           : "Using 96 byte raw P-W sub-channel data mode.");
        break;
    }
    return 0;
}

int GenericMMCraw::initDao(const Toc* toc)
{
    static const char* const where = "GenericMMCraw::initDao";
    if (!toc) {
        logMessage(logIntErr, where, "No toc.");
        return 1;
    }
    // Has to be set before setSubChannelMode, which walks the tracks through toc_.
    toc_ = toc;

    // The host writes the lead-in itself, at the first session's addresses only.
    const DiskInfo* di = diskInfo();
    // state.empty means something only if valid.empty is set, so an unknown status is turned down
    // separately.
    if (!di->valid.empty) {
        logMessage(logERR, where, "Cannot determine status of inserted medium.");
        return 1;
    }
    if (!di->state.empty) {
        logMessage(logERR, where, "Inserted medium is not empty; raw writing needs an empty disc.");
        return 1;
    }

    if (selectSpeed(0) != 0 || getSessionInfo() != 0)
        return 1;

    cdTextEncoder_.reset();
    auto encoder = std::make_unique<CdTextEncoder>(&toc->cdText(), toc->trackCdTexts());
    if (encoder->encode() != 0) {
        logMessage(logERR, where, "CD-TEXT encoding failed.");
        return 1;
    }
    // An encoder that produced no records is thrown away; keeping it would force mode 3 for a disc
    // without CD-TEXT.
    if (!encoder->subChannels().empty())
        cdTextEncoder_ = std::move(encoder);

    if (setSubChannelMode() != 0)
        return 1;

    // A 16-byte record gives blocks of 2368 bytes, a 96-byte one 2448. The division rounds down,
    // so a 65536-byte transfer limit would allow 27 or 26 blocks per write. A result of 0 is
    // caught by the check in writeData.
    const long recordLength = subChannelForm_->dataLength();
    blockLength_ = 2352 + recordLength;
    blocksPerWrite_ = maxTransferLength_ / blockLength_;
    logMessage(logDEBUG, where, "Block length: %ld", blockLength_);

    const std::vector<unsigned char> sheet = createCueSheet(0);
    if (sheet.empty()) {
        logMessage(logERR, where, "The toc has no track.");
        return 1;
    }
    if (setCueSheet(subChannelForm_.get(), sessionFormat(), sheet.data(), int(sheet.size()), leadInStart_)
        != 0)
        return 1;

    // The range is half-open. Without CD-TEXT both ends are 0, so no address falls inside it.
    if (cdTextEncoder_) {
        cdTextStartLba_ = leadInLba(leadInStart_);
        cdTextEndLba_ = cdTextStartLba_ + leadInLength_;
    } else {
        cdTextStartLba_ = cdTextEndLba_ = 0;
    }
    cdTextNext_ = 0;

    zeroBuffer_.assign(size_t(blocksPerWrite_ * (2352 + recordLength)), 0);
    writeBuffer_.assign(size_t(blocksPerWrite_ * blockLength_), 0);
    subChannelBuffer_.assign(size_t(blocksPerWrite_ * recordLength), 0);

    // A simulated run skips the calibration; in a real one a failure ends the set-up unless
    // 'force' is given.
    if (!simulate_ && performPowerCalibration() != 0) {
        if (!force_) {
            logMessage(logERR, where, "Use option 'force' to ignore this error.");
            return 1;
        }
        logMessage(logWARN, where, "Ignored because of option 'force'.");
    }
    return 0;
}

int GenericMMCraw::startDao()
{
    static const char* const where = "GenericMMCraw::startDao";
    logMessage(logDEBUG, where, "Writing lead-in and gap...");
    const TrackData::Mode leadInMode = toc_->firstDataMode();
    TrackData::SubChannelMode firstKind = TrackData::SUBCHAN_NONE;
    TrackCursor cursor(toc_);
    if (const Track* track = cursor.first())
        firstKind = track->subChannelType();

    long lba = leadInLba(leadInStart_);
    if (writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, 0, leadInLength_) != 0)
        return 1;
    // Carries on from lba as the lead-in left it. The 150 blocks are the two-second gap, written
    // with the first track's sub-channel kind.
    if (writeZeros(leadInMode, firstKind, lba, 0, 150) != 0)
        return 1;
    return 0;
}

int GenericMMCraw::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    static const char* const where = "GenericMMCraw::writeData";
    if (count <= 0)
        return 0;
    // The step between source blocks depends on mode and kind, and at least 2352 bytes are needed
    // because that much main data is copied from each block.
    const long sourceLength = blockSize(mode, kind);
    if (!subChannelForm_ || blocksPerWrite_ <= 0 || !buffer || sourceLength < 2352) {
        logMessage(logIntErr, where, "Raw writing has not been set up.");
        logMessage(logERR, where, "Write data failed.");
        return 1;
    }
    const long recordLength = subChannelForm_->dataLength();
    const bool sourceHasSubChannel = kind == TrackData::SUBCHAN_RW || kind == TrackData::SUBCHAN_RW_RAW;
    std::span<const PWSubChannel96> cdText;
    if (cdTextEncoder_)
        cdText = cdTextEncoder_->subChannels();

    return sendChunks(where, lba, count, [&](long at, long first, long n) {
        if (encode(int32_t(at), subChannelBuffer_.data(), int(n)) != 0)
            return 1;
        for (long i = 0; i < n; ++i) {
            const unsigned char* source = buffer + (first + i) * sourceLength;
            unsigned char* block = writeBuffer_.data() + i * blockLength_;
            unsigned char* sub = block + 2352;
            std::memcpy(block, source, 2352);
            // The copy overwrites what the previous chunk left here, so the OR steps below start
            // from a fresh P-Q record.
            std::memcpy(sub, subChannelBuffer_.data() + i * recordLength, size_t(recordLength));
            if (recordLength != 96)
                continue;
            if (!cdText.empty() && at + i >= cdTextStartLba_ && at + i < cdTextEndLba_) {
                const unsigned char* rw = cdText[cdTextNext_].data();
                // P and Q sit in bits 7 and 6 and stay as encoded; only the six R-W bits are
                // merged. An encoded 0x40 with a text byte of 0xD5 gives 0x55.
                for (int k = 0; k < 96; ++k)
                    sub[k] |= rw[k] & 0x3F;
                // The records repeat through the lead-in: with four of them the order is 0, 1, 2,
                // 3, 0. The index outlives the call, so the next chunk continues the cycle.
                cdTextNext_ = (cdTextNext_ + 1) % cdText.size();
            } else if (sourceHasSubChannel) {
                for (int k = 0; k < 96; ++k)
                    sub[k] |= source[2352 + k] & 0x3F;
            }
        }
        return sendBufferedWrite(where, at, writeBuffer_.data(), n, blockLength_, nullptr, true);
    });
}

int GenericMMCraw::finishDao()
{
    static const char* const where = "GenericMMCraw::finishDao";
    int result = 0;
    logMessage(logINFO, where, "Writing lead-out...");
    const long length = toc_ ? toc_->length().blocks() : 0;
    long lba = length;
    // The lead-out starts at the toc's length as block address; length + 150 counts the first gap
    // too. A length of 1000 gives 1000 and 1150.
    if (writeZeros(toc_ ? toc_->lastDataMode() : TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, length + 150,
            leadOutLength_)
        != 0) {
        // The failure is remembered but does not end the method, so the cache is still flushed and
        // the buffers released.
        logMessage(logERR, where, "Writing of the lead-out failed.");
        result = 1;
    }

    logMessage(logDEBUG, where, "Flushing cache...");
    if (flushCache() != 0) {
        result = 1;
    } else {
        // Only the result 1 is logged here, but any nonzero result makes the recording count as
        // failed.
        const int ready = waitWhileBusy(where, 2000, kFinishLimitMs);
        if (ready == 1)
            logMessage(logERR, where, "TEST UNIT READY failed after recording.");
        if (ready != 0)
            result = 1;
    }

    cdTextEncoder_.reset();
    zeroBuffer_.clear();
    writeBuffer_.clear();
    return result;
}
