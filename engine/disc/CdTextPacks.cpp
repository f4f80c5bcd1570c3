/*
 * Turns raw 18-byte CD-TEXT packs into items of a toc. A first pass checks the CRCs, if there are
 * any, so a damaged pack is found before anything is added. The second gathers consecutive packs
 * of one type and block into a group: texts are added when their terminator is read, binary data
 * when the group closes. Size information is also kept aside to set the block languages at the
 * end. A refusal midway returns 1 but leaves the items already added.
 */
#include "engine/disc/CdTextPacks.h"

#include "engine/core/CdText.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

int decodeCdTextPacks(Toc* toc, const unsigned char* packs, long packCount, const char* where)
{
    // The most one block can carry: 256 packs of 12 data bytes.
    static constexpr size_t kMaxGroupBytes = 3072;
    if (!toc || !packs || packCount <= 0)
        return 1;

    // Packs whose CRC fails would put damaged texts into the toc. A drive that delivers no CRC
    // at all (every CRC field zero) is taken at its word.
    bool anyCrc = false;
    for (long p = 0; p < packCount; ++p)
        if (packs[size_t(p) * 18 + 16] || packs[size_t(p) * 18 + 17])
            anyCrc = true;
    if (anyCrc) {
        for (long p = 0; p < packCount; ++p) {
            const unsigned char* pack = packs + size_t(p) * 18;
            // The CRC covers the first 16 bytes and is stored inverted, high byte first.
            const uint16_t crc = uint16_t(~SubChannel::crc16(pack, 16));
            if (pack[16] != uint8_t(crc >> 8) || pack[17] != uint8_t(crc)) {
                logMessage(logWARN, where, "CD-TEXT: CRC error in pack %ld - CD-TEXT data ignored.", p);
                return 1;
            }
        }
    }

    std::vector<uint8_t> buffer;
    buffer.reserve(kMaxGroupBytes);
    int groupType = packs[0];
    int groupBlock = (packs[3] >> 4) & 0x07;
    int textIndex = 0;
    std::unique_ptr<CdTextItem> sizeInfo;

    // Stores a binary group as one item. Text groups need nothing here, since their finished
    // strings are already in the toc; an unterminated rest is dropped.
    auto closeGroup = [&]() {
        if (groupType < 0x80 || groupType > 0x8F || !CdTextItem::isBinaryPack(groupType) || buffer.empty())
            return;
        size_t length = buffer.size();
        if (groupType == CdTextItem::GENRE && length > 2) {
            // The search skips the first two bytes, which may be zero themselves. For 00 07 "Rock"
            // 00 the terminator is at index 6, so 7 bytes are kept and the padding is cut.
            auto nul = std::find(buffer.begin() + 2, buffer.end(), 0);
            if (nul != buffer.end())
                length = size_t(nul - buffer.begin()) + 1;
        }
        toc->addCdTextItem(0, new CdTextItem(groupType, groupBlock, buffer.data(), int(length)));
        if (groupType == CdTextItem::SIZE_INFO)
            sizeInfo = std::make_unique<CdTextItem>(groupType, groupBlock, buffer.data(), int(length));
    };
    auto refuse = [&](const char* why) {
        logMessage(logWARN, where, "CD-TEXT: %s - remaining CD-TEXT data ignored.", why);
        return 1;
    };

    for (long p = 0; p < packCount; ++p) {
        const unsigned char* pack = packs + size_t(p) * 18;
        logMessage(logDEBUG, where,
            "%02x %02x %02x %02x: %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x  CRC: %02x "
            "%02x",
            pack[0], pack[1], pack[2], pack[3], pack[4], pack[5], pack[6], pack[7], pack[8], pack[9],
            pack[10], pack[11], pack[12], pack[13], pack[14], pack[15], pack[16], pack[17]);
        const int type = pack[0];
        const int block = (pack[3] >> 4) & 0x07;
        if (type != groupType || block != groupBlock) {
            // Closing comes before the type check below, so a complete binary group is kept even
            // if the pack after it is refused.
            closeGroup();
            groupType = type;
            groupBlock = block;
            textIndex = 0;
            buffer.clear();
        }
        if (type < 0x80 || type > 0x8F) {
            logMessage(logERR, where, "CD-TEXT: Found invalid pack type: %02x", type);
            return 1;
        }
        const unsigned char* bytes = pack + 4;
        if (CdTextItem::isBinaryPack(type)) {
            if (buffer.size() + 12 > kMaxGroupBytes)
                return refuse("pack group too long");
            buffer.insert(buffer.end(), bytes, bytes + 12);
            continue;
        }
        const bool textType = type <= 0x85 || type == 0x8E;
        // A text may run across packs, so buffer outlives this loop: "Hello", a zero and "World!"
        // add "Hello" at once and keep "World!" for the next pack. The bound on textIndex allows
        // one text for index 0 and one per track, so zero padding after the last track adds no
        // empty items.
        for (int k = 0; k < 12 && textIndex <= toc->trackCount(); ++k) {
            if (bytes[k] != 0) {
                if (buffer.size() + 1 >= kMaxGroupBytes)
                    return refuse("text too long");
                buffer.push_back(bytes[k]);
                continue;
            }
            buffer.push_back(0);
            toc->addCdTextItem(
                textIndex, new CdTextItem(type, block, reinterpret_cast<const char*>(buffer.data())));
            ++textIndex;
            buffer.clear();
            if (!textType)
                break;
        }
    }
    // No further pack follows to close the last group.
    closeGroup();

    // The language codes start at byte 28. Three packs give 36 bytes and pass, two give 24 and
    // fall back to the default mapping. A code of 0 is passed on as -1.
    if (sizeInfo && sizeInfo->dataLength() > 35) {
        const uint8_t* info = sizeInfo->data();
        for (int b = 0; b < CdTextSet::kBlocks; ++b)
            toc->setCdTextLanguage(b, info[28 + b] == 0 ? -1 : info[28 + b]);
    } else {
        logMessage(
            logWARN, where, "Cannot determine language mapping from CD-TEXT data. Using default mapping.");
    }
    return 0;
}
