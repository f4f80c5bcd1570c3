/*
 * Builds the vendor commands and mode pages in local buffers and sends them through the owning
 * driver, turning a failed command into a return of 1. Nothing is kept between calls except the
 * driver pointer, so the order of calls is up to the caller. Sending a session layout joins two
 * static helpers that touch no device: one turns the toc into the parameter list, the other into
 * the disc type byte of the command.
 */
#include "engine/drivers/CDD2600Base.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"

int CDD2600Base::modeSelectBlockSize(int blockLength, int reportErrors)
{
    unsigned char cdb[6] = { 0x15 };
    // Parameter list length: a 4-byte mode header followed by one 8-byte block descriptor.
    cdb[4] = 12;
    unsigned char list[12] = {};
    list[3] = 8; // block descriptor length
    // The length fills the descriptor's last three bytes, high byte first: 2352 (0x930) goes out
    // as 00 09 30.
    list[9] = static_cast<unsigned char>(blockLength >> 16);
    list[10] = static_cast<unsigned char>(blockLength >> 8);
    list[11] = static_cast<unsigned char>(blockLength);
    if (driver_->sendCmd(cdb, 6, list, 12, nullptr, 0, reportErrors) != 0) {
        if (reportErrors)
            logMessage(
                logERR, "CDD2600Base::modeSelectBlockSize", "Cannot set block size to %d.", blockLength);
        return 1;
    }
    return 0;
}

int CDD2600Base::modeSelectSpeed(int readSpeed, int writeSpeed, int simulate, int reportErrors)
{
    // Byte 1 counts the bytes after itself and the page code, so 6 matches the 8-byte array;
    // setModePage takes the page length from it.
    unsigned char page[8] = { 0x23, 6 };
    if (writeSpeed >= 0)
        page[2] = static_cast<unsigned char>(writeSpeed);
    page[3] = simulate ? 1 : 0;
    // A positive readSpeed wins over the driver's setting. Byte 4 stays 0 when readSpeed is
    // negative, or when both it and the setting are 0.
    if (readSpeed > 0)
        page[4] = static_cast<unsigned char>(readSpeed);
    else if (readSpeed == 0 && driver_->readSpeedSetting() > 0)
        page[4] = static_cast<unsigned char>(driver_->readSpeedSetting());
    if (driver_->setModePage(page, sizeof page, nullptr, nullptr, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "CDD2600Base::modeSelectSpeed", "Cannot set speed/simulation mode.");
        return 1;
    }
    return 0;
}

int CDD2600Base::modeSelectCatalog(const Toc* toc)
{
    // Without a valid catalog number the page is still sent, with everything after its two header
    // bytes zero.
    unsigned char page[10] = { 0x22, 8 };
    if (toc && toc->catalogValid()) {
        const uint8_t* digits = toc->catalog();
        page[2] = 1;
        // Packs two digits per byte, so the digits must be values 0 to 9, not characters: 4, 0, 1,
        // 2 become 0x40, 0x12. The thirteenth digit has no partner and takes the high nibble of
        // byte 9.
        for (int i = 0; i < 6; ++i)
            page[3 + i] = static_cast<unsigned char>(digits[2 * i] << 4 | digits[2 * i + 1]);
        page[9] = static_cast<unsigned char>(digits[12] << 4);
    }
    if (driver_->setModePage(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, "CDD2600Base::modeSelectCatalog", "Cannot set catalog number.");
        return 1;
    }
    return 0;
}

// The reply is two big-endian 16-bit lengths, lead-in first. Both outputs are left untouched when
// the command fails.
int CDD2600Base::readSessionInfo(long* leadInLength, long* leadOutLength, int reportErrors)
{
    unsigned char cdb[10] = { 0xEE };
    cdb[8] = 4;
    unsigned char data[4] = {};
    if (driver_->sendCmd(cdb, 10, nullptr, 0, data, 4, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "CDD2600Base::readSessionInfo", "Cannot read session info.");
        return 1;
    }
    *leadInLength = getBigEndian16(data);
    *leadOutLength = getBigEndian16(data + 2);
    logMessage(logDEBUG, "CDD2600Base::readSessionInfo", "Lead-in length: %ld, lead-out length: %ld",
        *leadInLength, *leadOutLength);
    return 0;
}

// The multi-session flag is a separate bit on top of the type: CD_ROM_XA gives 3, or 0x0B with
// multiSession set.
unsigned char CDD2600Base::sessionDiscType(const Toc* toc, int multiSession)
{
    unsigned char type = 0;
    switch (toc->discType()) {
    case Toc::CD_I:
        type = 4;
        break;
    case Toc::CD_ROM_XA:
        type = 3;
        break;
    case Toc::CD_DA:
    case Toc::CD_ROM:
        type = 0;
        break;
    }
    return multiSession ? static_cast<unsigned char>(type | 0x08) : type;
}

// Each track's block has 16 fixed bytes, then 4 bytes per index mark and 4 for the track end,
// which is 4 * (marks + 5). A track with two marks takes 28 bytes.
std::vector<unsigned char> CDD2600Base::sessionParameters(const Toc* toc, long offset, bool log)
{
    static const char* const where = "CDD2600Base::writeSession";
    size_t length = 0;
    {
        // A first pass adds up the block sizes so that the zero-filled list is allocated once;
        // bytes not set later, such as the ISRC field of a track without one, stay 0.
        TrackCursor cursor(toc);
        for (const Track* t = cursor.first(); t; t = cursor.next())
            length += size_t(t->indexCount() + 5) * 4;
    }
    std::vector<unsigned char> list(length, 0);
    TrackCursor cursor(toc);
    MsfTime start, end;
    size_t at = 0;
    for (const Track* t = cursor.first(&start, &end); t; t = cursor.next(&start, &end)) {
        unsigned char* block = list.data() + at;
        const int marks = t->indexCount();
        putBigEndian16(block, 4 * marks + 20);
        unsigned char flags = 0;
        if (t->copyPermitted())
            flags |= 0x02;
        if (t->mode() != TrackData::AUDIO) {
            flags |= 0x04;
        } else {
            if (t->preEmphasis())
                flags |= 0x01;
            if (t->fourChannelAudio())
                flags |= 0x08;
            if (t->isrcValid()) {
                flags |= 0x80;
                for (int i = 0; i < 2; ++i)
                    block[3 + i]
                        = static_cast<unsigned char>(SubChannel::asciiToIsrcCode(t->isrcCountry()[i]));
                for (int i = 0; i < 3; ++i)
                    block[5 + i] = static_cast<unsigned char>(SubChannel::asciiToIsrcCode(t->isrcOwner()[i]));
                // Year and serial digits are packed two per byte; serial 1 2 3 4 5 becomes 0x12
                // 0x34 0x50.
                block[8] = static_cast<unsigned char>(t->isrcYear()[0] << 4 | t->isrcYear()[1]);
                block[9] = static_cast<unsigned char>(t->isrcSerial()[0] << 4 | t->isrcSerial()[1]);
                block[10] = static_cast<unsigned char>(t->isrcSerial()[2] << 4 | t->isrcSerial()[3]);
                block[11] = static_cast<unsigned char>(t->isrcSerial()[4] << 4);
            }
        }
        block[2] = flags;
        const long first = start.blocks() + offset;
        putBigEndian32(block + 12, first);
        if (log)
            logMessage(logDEBUG, where, "Track start: %s(0x%06lx)", MsfTime(int32_t(first)).text().c_str(),
                static_cast<unsigned long>(first));
        for (int i = 0; i < marks; ++i) {
            // Index marks are stored relative to the track start, so they are shifted by lbaOffset
            // through first: start 1000, offset -150 and a mark at 300 give 1150.
            const long mark = first + t->indexMark(i).blocks();
            putBigEndian32(block + 16 + 4 * i, mark);
            if (log)
                logMessage(logDEBUG, where, "      index: %s(0x%06lx)", MsfTime(int32_t(mark)).text().c_str(),
                    static_cast<unsigned long>(mark));
        }
        const long last = end.blocks() + offset;
        // The end address follows the last mark, or sits directly at byte 16 when the track has
        // none.
        putBigEndian32(block + 16 + 4 * marks, last);
        if (log)
            logMessage(logDEBUG, where, "      end  : %s(0x%06lx)", MsfTime(int32_t(last)).text().c_str(),
                static_cast<unsigned long>(last));
        // Must advance by the same size the first pass counted, or later blocks would run past the
        // list or leave gaps.
        at += size_t(marks + 5) * 4;
    }
    return list;
}

int CDD2600Base::writeSession(const Toc* toc, int multiSession, long lbaOffset)
{
    const std::vector<unsigned char> list = sessionParameters(toc, lbaOffset, true);
    unsigned char cdb[10] = { 0xED };
    cdb[6] = sessionDiscType(toc, multiSession);
    // The list length has only 16 bits in the command. Two tracks with no marks and three marks
    // give 20 + 32 = 52.
    putBigEndian16(cdb + 7, long(list.size()));
    if (driver_->sendCmd(cdb, 10, list.data(), int(list.size()), nullptr, 0, 1) != 0) {
        logMessage(logERR, "CDD2600Base::writeSession", "Cannot write disc toc.");
        return 1;
    }
    return 0;
}
