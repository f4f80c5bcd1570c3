// The disc toc (generic and raw) and its CD-TEXT, as the read side of the driver base sees
// them.
#include "engine/core/CdText.h"
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/CdTextPacks.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Reads the disc's table of contents and its CD-TEXT through READ TOC commands and hands the
// results over as new[] arrays that the caller must free. getToc fetches the generic toc first,
// because it is both the fallback and the reference that shows whether the raw toc's numbers are
// BCD or plain binary. Once the reading is settled, the entries of one session are built from the
// raw toc and closed with a lead-out entry, track 0xAA. getTocGeneric and readCdTextPacks receive
// into the shared transferBuffer_, so they copy what they need before another command can
// overwrite it.
const char* const kGenericToc = "Using TOC data retrieved with generic method (no multi session support).";
const char* const kSuppress = "Use driver option 'Get TOC generic' to suppress this message.";

// The range test has to come before the narrowing cast: 0x112 would otherwise be cut to 0x12 and
// pass as BCD.
bool isBcd(int value)
{
    return value >= 0 && value <= 0xFF && SubChannel::isBcd(uint8_t(value));
}

// Does not check its argument. In getToc the bcdPlausible scan has already ruled out non-BCD
// digits wherever the BCD reading is used. 0x25 gives 25.
int fromBcd(int value)
{
    return SubChannel::bcdToInt(uint8_t(value));
}

// The high nibble of adrCtl is the ADR, the low one the control flags. ADR 1 marks the entries
// that carry track and lead-out positions, so 0x14 (a data track) passes and 0x54 is skipped.
bool adrIsOne(const CdRawTocEntry& e)
{
    return (e.adrCtl & 0xF0) == 0x10;
}

// The block address of a point's time, or -1 when a part is out of range.
long pointAddress(int minute, int second, int frame)
{
    if (minute < 0 || minute > 99 || second < 0 || second >= 60 || frame < 0 || frame >= 75)
        return -1;
    // Block 0 lies at 00:02:00, hence the 150. Times before that come out negative as well
    // (00:01:74 gives -1), and tracksAgree rejects them just like a part that is out of range.
    return MsfTime(minute, second, frame).blocks() - 150;
}

// Also used with 0xAA to find the lead-out entry. The first match wins; nullptr means the toc has
// no such entry.
const CdTocEntry* findTrack(const CdTocEntry* toc, int count, int track)
{
    for (int i = 0; i < count; ++i)
        if (toc[i].track == track)
            return &toc[i];
    return nullptr;
}

// Whether every track point of the raw toc agrees with the generic toc when its numbers are
// read as BCD (or as they are).
bool tracksAgree(const CdRawTocEntry* raw, int rawCount, const CdTocEntry* toc, int count, bool bcd)
{
    for (int i = 0; i < rawCount; ++i) {
        const CdRawTocEntry& e = raw[i];
        // Points from 0xA0 up are pointers such as the lead-out, not tracks. A raw toc without any
        // track point therefore agrees here, and the lead-out comparison has to decide.
        if (!adrIsOne(e) || e.point >= 0xA0)
            continue;
        const int track = bcd ? fromBcd(e.point) : e.point;
        const CdTocEntry* t = findTrack(toc, count, track);
        if (!t || t->track == 0xAA)
            return false;
        // The two readings usually lead to different blocks. Bytes 12 30 00 (hex) are 12:30:00,
        // block 56100, as BCD, but 18:48:00, block 84450, as binary; the generic start shows which
        // one is meant.
        const long start = bcd ? pointAddress(fromBcd(e.pmin), fromBcd(e.psec), fromBcd(e.pframe))
                               : pointAddress(e.pmin, e.psec, e.pframe);
        if (start < 0 || start != t->start)
            return false;
    }
    return true;
}

// Searches from the end, so on a multi-session disc the last session's lead-out is found. That is
// the one the generic toc reports.
const CdRawTocEntry* lastLeadOut(const CdRawTocEntry* raw, int rawCount)
{
    for (int i = rawCount - 1; i >= 0; --i)
        if (adrIsOne(raw[i]) && raw[i].point == 0xA2)
            return &raw[i];
    return nullptr;
}

// How the raw toc compares with the generic one when its numbers are read as BCD or as they are.
enum class Comparison { Agree, Differ, NoRawLeadOut, NoGenericLeadOut };

Comparison compareWithGeneric(
    const CdRawTocEntry* raw, int rawCount, const CdTocEntry* toc, int count, bool bcd)
{
    const bool tracksOk = tracksAgree(raw, rawCount, toc, count, bcd);
    // A failed BCD reading is reported as Differ before any lead-out is looked for, so that getToc
    // still gets to try the binary reading.
    if (bcd && !tracksOk)
        return Comparison::Differ;
    const CdRawTocEntry* leadOut = lastLeadOut(raw, rawCount);
    if (!leadOut)
        return Comparison::NoRawLeadOut;
    const CdTocEntry* genericLeadOut = findTrack(toc, count, 0xAA);
    if (!genericLeadOut)
        return Comparison::NoGenericLeadOut;
    long start = bcd ? pointAddress(fromBcd(leadOut->pmin), fromBcd(leadOut->psec), fromBcd(leadOut->pframe))
                     : pointAddress(leadOut->pmin, leadOut->psec, leadOut->pframe);
    // With BCD, a lead-out time that is out of range or before 00:02:00 counts as block 0, so it
    // can agree only with a generic lead-out at 0.
    if (start < 0 && bcd)
        start = 0;
    return tracksOk && start == genericLeadOut->start ? Comparison::Agree : Comparison::Differ;
}

} // namespace

// Asks twice: the four header bytes first to learn the length, then the whole toc. Returns nullptr
// and leaves *count alone on failure.
CdTocEntry* CdrDriverRead::getTocGeneric(int* count)
{
    static const char* const where = "CdrDriverRead::getTocGeneric";
    unsigned char* data = transferBuffer_.data();

    // READ TOC in format 0. The MSF bit in byte 1 stays clear, so the drive answers with block
    // addresses, and starting track 0 asks for the toc from its beginning.
    unsigned char cdb[10] = { 0x43 };
    putBigEndian16(cdb + 7, 4);
    if (sendCmd(cdb, 10, nullptr, 0, data, 4, 1) != 0) {
        logMessage(logERR, where, "Cannot read disc toc.");
        return nullptr;
    }
    // The length field does not count its own two bytes. One track plus lead-out gives 2 + 2 * 8 =
    // 18 in the field and 20 bytes in all.
    int length = int(getBigEndian16(data)) + 2;
    logMessage(logDEBUG, where, "data len %d", length);
    // Fewer than 12 bytes cannot hold the header and one descriptor, so the length is not believed
    // and the largest toc is requested instead: 4 + 100 * 8 = 804 bytes for 99 tracks and the
    // lead-out.
    if (length < 12)
        length = 804;
    length = std::min(length, maxTransferLength_);

    putBigEndian16(cdb + 7, length);
    if (sendCmd(cdb, 10, nullptr, 0, data, length, 1) != 0) {
        logMessage(logERR, where, "Cannot read disc toc.");
        return nullptr;
    }
    // The descriptors must lie inside what the drive said it sent and what arrived.
    const int received = std::min(length, int(getBigEndian16(data)) + 2);
    // Bytes 2 and 3 are the first and last track number. First 1 and last 12 give n = 11, hence 13
    // descriptors with the lead-out, and 4 + 13 * 8 = 108 bytes must have arrived.
    const int n = int(data[3]) - int(data[2]);
    if (n < 0 || n >= 99 || 4 + (n + 2) * 8 > received) {
        logMessage(logERR, where, "Got illegal toc data.");
        return nullptr;
    }
    CdTocEntry* toc = new CdTocEntry[size_t(n + 2)];
    for (int i = 0; i < n + 2; ++i) {
        const unsigned char* d = data + 4 + i * 8;
        toc[i].track = d[2];
        toc[i].adrCtl = d[1];
        toc[i].start = getBigEndian32(d + 4);
    }
    *count = n + 2;
    return toc;
}

// The session is honoured only when the raw toc is used; the generic fallback covers the disc as a
// whole. `generic` is a plain owning pointer, so each way out must either return it or delete it.
// nullptr comes back when the generic toc cannot be read or turns out to have no lead-out.
CdTocEntry* CdrDriverRead::getToc(int session, int* count)
{
    static const char* const where = "CdrDriverRead::getToc";
    int genericCount = 0;
    CdTocEntry* generic = getTocGeneric(&genericCount);
    if (!generic)
        return nullptr;
    if (options_ & OPT_DRV_GET_TOC_GENERIC) {
        *count = genericCount;
        return generic;
    }
    int rawCount = 0;
    std::unique_ptr<CdRawTocEntry[]> raw(getRawToc(1, &rawCount));
    if (!raw) {
        *count = genericCount;
        return generic;
    }
    auto useGeneric = [&]() {
        *count = genericCount;
        return generic;
    };

    // BCD stays possible as long as all track points and lead-outs, of whatever session, consist
    // of decimal digits. A single value such as 0x1A rules it out. Points 0xA0 and 0xA1 are not
    // tested for their times, since they carry track numbers there.
    bool bcdPlausible = true;
    for (int i = 0; i < rawCount && bcdPlausible; ++i) {
        const CdRawTocEntry& e = raw[i];
        if (!adrIsOne(e))
            continue;
        if (e.point < 0xA0 && !isBcd(e.point))
            bcdPlausible = false;
        if ((e.point < 0xA0 || e.point == 0xA2) && (!isBcd(e.pmin) || !isBcd(e.psec) || !isBcd(e.pframe)))
            bcdPlausible = false;
    }

    bool bcd = false;
    // The driver options override detection, and BCD wins if both are set. Without either, both
    // readings are tried against the generic toc.
    if (options_ & OPT_DRV_RAW_TOC_BCD) {
        if (!bcdPlausible) {
            logMessage(logERR, where,
                "The driver option 0x%lx indicates that the raw TOC data contains BCD values but a non BCD "
                "value "
                "was found. Please adjust the driver options.",
                long(OPT_DRV_RAW_TOC_BCD));
            logMessage(logWARN, where, "%s", kGenericToc);
            return useGeneric();
        }
        bcd = true;
    } else if (options_ & OPT_DRV_RAW_TOC_HEX) {
        bcd = false;
    } else {
        bool decided = false;
        // BCD goes first; binary gets its turn when BCD is implausible or disagrees. Numbers below
        // 10 read the same both ways.
        for (const bool asBcd : { true, false }) {
            if (decided || (asBcd && !bcdPlausible))
                continue;
            switch (compareWithGeneric(raw.get(), rawCount, generic, genericCount, asBcd)) {
            case Comparison::Agree:
                bcd = asBcd;
                decided = true;
                break;
            case Comparison::NoRawLeadOut:
                logMessage(logWARN, where,
                    "Found bogus toc data (no lead-out entry in raw data). Your drive probably does not "
                    "support "
                    "raw toc reading. %s %s",
                    kGenericToc, kSuppress);
                return useGeneric();
            case Comparison::NoGenericLeadOut:
                logMessage(asBcd ? logERR : logWARN, where, "Found bogus toc data (no lead-out entry).");
                // No fallback is possible here, because it is the generic toc itself that lacks
                // the lead-out. It must be freed since nullptr is returned in its place.
                delete[] generic;
                return nullptr;
            case Comparison::Differ:
                // This leaves only the switch, so the loop goes on to the binary reading.
                // Disagreement there as well ends in the generic toc.
                if (asBcd)
                    break;
                logMessage(logWARN, where,
                    "Could not determine if raw toc data is BCD or HEX. Please report! %s Use driver option "
                    "'Raw "
                    "TOC BCD' or 'Raw TOC HEX' to assume BCD or HEX data.",
                    kGenericToc);
                return useGeneric();
            }
        }
    }
    logMessage(logINFO, where, "Raw toc contains %s values.", bcd ? "BCD" : "HEX");

    auto decode = [bcd](int v) { return bcd ? fromBcd(v) : v; };
    // The count fixes the array size, so the loop that fills the array must use the same filter as
    // this one.
    int n = 0;
    for (int i = 0; i < rawCount; ++i)
        if (raw[i].session == session && adrIsOne(raw[i]) && raw[i].point < 0xA0)
            ++n;
    if (n == 0 || n > 99) {
        logMessage(logWARN, where,
            "Found bogus toc data (0 or > 99 tracks). Please report! Your drive probably does not support "
            "raw toc "
            "reading. %s %s",
            kGenericToc, kSuppress);
        return useGeneric();
    }

    std::unique_ptr<CdTocEntry[]> toc(new CdTocEntry[size_t(n + 1)]);
    int k = 0;
    for (int i = 0; i < rawCount; ++i) {
        const CdRawTocEntry& e = raw[i];
        if (e.session != session || !adrIsOne(e) || e.point >= 0xA0)
            continue;
        toc[k].track = decode(e.point);
        toc[k].start = MsfTime(decode(e.pmin), decode(e.psec), decode(e.pframe)).blocks() - 150;
        toc[k].adrCtl = e.adrCtl;
        // Only the step between neighbours is checked, as a later session need not begin at track
        // 1: 5, 6, 7 passes, while 5, 7 falls back to the generic toc.
        if (k > 0 && toc[k].track != toc[k - 1].track + 1) {
            logMessage(logWARN, where,
                "Found bogus toc data (track number sequence). Please report! Your drive probably does not "
                "support raw toc reading. %s %s",
                kGenericToc, kSuppress);
            return useGeneric();
        }
        ++k;
    }

    // Takes the lead-out of the requested session, unlike lastLeadOut, so that the last track's
    // length ends where its own session ends.
    const CdRawTocEntry* leadOut = nullptr;
    for (int i = 0; i < rawCount && !leadOut; ++i)
        if (raw[i].session == session && adrIsOne(raw[i]) && raw[i].point == 0xA2)
            leadOut = &raw[i];
    if (!leadOut) {
        logMessage(logWARN, where,
            "Found bogus toc data (no lead-out pointer for session). Please report! Your drive probably does "
            "not "
            "support raw toc reading. %s %s",
            kGenericToc, kSuppress);
        return useGeneric();
    }
    toc[n].track = 0xAA;
    toc[n].start
        = MsfTime(decode(leadOut->pmin), decode(leadOut->psec), decode(leadOut->pframe)).blocks() - 150;
    toc[n].adrCtl = leadOut->adrCtl;

    // Nothing can fall back after this point, so the generic toc is dropped and ownership of the
    // raw result passes to the caller.
    delete[] generic;
    *count = n + 1;
    return toc.release();
}

void CdrDriverRead::printCdToc(const CdTocEntry* toc, int count, int level)
{
    static const char* const where = "CdrDriverRead::printCdToc";
    logMessage(level, where, "Track   Mode    Flags  Start                Length");
    logMessage(level, where, "------------------------------------------------------------");
    // A length is the distance to the next entry's start, so the last entry has none and is
    // printed as the lead-out. The caller's array must therefore end with the lead-out.
    for (int i = 0; i < count; ++i) {
        const CdTocEntry& e = toc[i];
        // Bit 0x04 of the control nibble marks a data track: adrCtl 0x14 prints as DATA with flags
        // 4.
        const char* kind = (e.adrCtl & 0x04) ? "DATA " : "AUDIO";
        const MsfTime start(int32_t(e.start));
        if (i + 1 < count) {
            const long length = toc[i + 1].start - e.start;
            logMessage(level, where, "%2d      %s   %x      %s(%6ld)     %s(%6ld)", e.track, kind,
                e.adrCtl & 0x0F, start.text().c_str(), e.start, MsfTime(int32_t(length)).text().c_str(),
                length);
        } else {
            logMessage(level, where, "Leadout %s   %x      %s(%6ld)", kind, e.adrCtl & 0x0F,
                start.text().c_str(), e.start);
        }
    }
}

// Uses READ TOC format 5 and returns the bare 18-byte packs without the four header bytes. *count
// is set only on success, and nullptr covers both a failed command and a disc without packs.
unsigned char* CdrDriverRead::readCdTextPacks(long* count)
{
    static const char* const where = "CdrDriverRead::readCdTextPacks";
    unsigned char* data = transferBuffer_.data();
    unsigned char cdb[10] = { 0x43, 0, 5 };
    putBigEndian16(cdb + 7, 4);
    if (sendCmd(cdb, 10, nullptr, 0, data, 4, 0) != 0) {
        logMessage(logWARN, where, "Cannot read CD-TEXT data - maybe not supported by drive.");
        return nullptr;
    }
    const long announced = getBigEndian16(data);
    logMessage(logDEBUG, where, "CD-TEXT data len: %ld", announced + 2);
    // A length of 2 covers just the two reserved header bytes, so there is no pack to fetch.
    if (announced <= 2)
        return nullptr;
    if (announced + 2 > maxTransferLength_) {
        logMessage(logERR, where, "CD-TEXT data too big for maximum SCSI transfer length.");
        return nullptr;
    }
    putBigEndian16(cdb + 7, announced + 2);
    if (sendCmd(cdb, 10, nullptr, 0, data, int(announced + 2), 1) != 0) {
        logMessage(logERR, where, "Reading of CD-TEXT data failed.");
        return nullptr;
    }
    // Only packs that both answers cover.
    const long length = std::min(announced, getBigEndian16(data));
    // Division drops an incomplete pack at the end. Three packs announce 3 * 18 + 2 = 56, and (56
    // - 2) / 18 gives 3 again.
    const long packs = length > 2 ? (length - 2) / 18 : 0;
    if (packs == 0)
        return nullptr;
    unsigned char* copy = new unsigned char[size_t(packs) * 18];
    std::memcpy(copy, data + 4, size_t(packs) * 18);
    *count = packs;
    return copy;
}

// Returns 1 when there are no packs to decode; otherwise the decoder's own result is passed on.
// The packs are freed on return.
int CdrDriverRead::readCdTextData(Toc* toc)
{
    static const char* const where = "CdrDriverRead::readCdTextData";
    long packCount = 0;
    std::unique_ptr<unsigned char[]> packs(readCdTextPacks(&packCount));
    if (!packs)
        return 1;
    logMessage(logINFO, where, "Found CD-TEXT data.");
    return decodeCdTextPacks(toc, packs.get(), packCount, where);
}
