#include "engine/encode/CdTextEncoder.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Pack layout: type, track number, sequence number, block and character position, 12 bytes
// of text or data, CRC-16-CCITT of bytes 0-15 stored complemented, high byte first.
//
// Size information of a block (36 bytes, three SIZE_INFO packs): character code, first and
// last track, copy protection, pack counts per type 0x80-0x8F (bytes 4-19), last sequence
// number of each block (20-27), language code of each block (28-35).

namespace
{

constexpr int kSizeInfo = CdTextItem::SIZE_INFO;
constexpr int kPayload = 12;

bool isDataPack(int packType)
{
    return packType == CdTextItem::GENRE || packType == CdTextItem::TOC_INFO1
        || packType == CdTextItem::TOC_INFO2 || packType == kSizeInfo;
}

} // namespace

CdTextEncoder::CdTextEncoder(const CdTextSet* disc, std::vector<const CdTextSet*> tracks)
    : disc_(disc)
    , tracks_(std::move(tracks))
{
}

const CdTextItem* CdTextEncoder::trackItem(int track, int block, int packType) const
{
    const CdTextSet* set = tracks_[size_t(track - 1)];
    return set ? set->find(block, packType) : nullptr;
}

std::vector<CdTextEncoder::Pack> CdTextEncoder::packs() const
{
    std::vector<Pack> all;
    for (const auto& block : blockPacks_)
        all.insert(all.end(), block.begin(), block.end());
    return all;
}

CdTextEncoder::Pack& CdTextEncoder::newPack(int packType, int block, int trackByte, int characterPosition)
{
    Pack pack {};
    const int sequence = sequence_++;
    pack[0] = uint8_t(packType);
    pack[1] = uint8_t(trackByte);
    pack[2] = uint8_t(sequence);
    pack[3] = uint8_t((block & 0x07) << 4 | std::min(characterPosition, 15));
    blockPacks_[size_t(block)].push_back(pack);
    lastPackUsed_ = 0;

    sizeInfo_[size_t(block)][size_t(4 + (packType - 0x80))]++;
    for (auto& record : sizeInfo_) {
        uint8_t& last = record[size_t(20 + block)];
        if (sequence > last)
            last = uint8_t(std::min(sequence, 255));
    }
    return blockPacks_[size_t(block)].back();
}

void CdTextEncoder::encodeItem(int packType, int block, int track, const uint8_t* data, int length)
{
    if (!data || length <= 0)
        return;
    if (isDataPack(packType)) {
        // Cut into 12-byte pieces; nothing is ever appended to them.
        for (int piece = 0, at = 0; at < length; ++piece, at += kPayload) {
            int trackByte = piece;
            int position = 0;
            if (packType == CdTextItem::GENRE) {
                trackByte = 0;
                position = piece > 0 ? piece * kPayload - 2 : 0; // the code takes the first 2 bytes
            } else if (packType == CdTextItem::TOC_INFO1) {
                trackByte = piece > 0 ? piece * 4 - 3 : 0;
            }
            Pack& pack = newPack(packType, block, trackByte, position);
            std::memcpy(pack.data() + 4, data + at, size_t(std::min(kPayload, length - at)));
            lastPackUsed_ = kPayload;
        }
        return;
    }
    // Text: continue in the newest pack when it holds the same type of this block and has
    // room, so that a text starts right after the previous one's zero byte.
    std::vector<Pack>& list = blockPacks_[size_t(block)];
    int written = 0;
    while (written < length) {
        Pack* pack;
        if (written == 0 && !list.empty() && list.back()[0] == packType && lastPackUsed_ < kPayload)
            pack = &list.back();
        else
            pack = &newPack(packType, block, track, written);
        const int n = std::min(kPayload - lastPackUsed_, length - written);
        std::memcpy(pack->data() + 4 + lastPackUsed_, data + written, size_t(n));
        lastPackUsed_ += n;
        written += n;
    }
}

void CdTextEncoder::addItems(int packType, int block)
{
    const CdTextItem* disc = disc_->find(block, packType);
    if (disc)
        encodeItem(packType, block, 0, disc->data(), disc->dataLength());
    const int tracks = int(tracks_.size());
    if (!CdTextItem::isTrackPack(packType) || tracks == 0)
        return;
    bool anyTrack = false;
    for (int t = 1; t <= tracks && !anyTrack; ++t)
        anyTrack = trackItem(t, block, packType) != nullptr;
    if (!anyTrack)
        return;
    if (packType == CdTextItem::ISRC && !disc) {
        const uint8_t empty = 0;
        encodeItem(packType, block, 0, &empty, 1);
    }
    for (int t = 1; t <= tracks; ++t) {
        const CdTextItem* item = trackItem(t, block, packType);
        if (!item)
            item = disc; // a track without its own text repeats the disc's
        if (item)
            encodeItem(packType, block, t, item->data(), item->dataLength());
    }
}

int CdTextEncoder::encode()
{
    static const char* const where = "CdTextEncoder::encode";
    for (auto& list : blockPacks_)
        list.clear();
    for (auto& record : sizeInfo_)
        record.fill(0);
    records_.clear();
    lastPackUsed_ = 0;
    if (!disc_)
        return 0;

    static const int kOrder[] = { CdTextItem::TITLE, CdTextItem::PERFORMER, CdTextItem::SONGWRITER,
        CdTextItem::COMPOSER, CdTextItem::ARRANGER, CdTextItem::MESSAGE, CdTextItem::DISC_ID,
        CdTextItem::GENRE, CdTextItem::TOC_INFO1, CdTextItem::TOC_INFO2, CdTextItem::UPC_EAN };
    for (int block = 0; block < kBlocks; ++block) {
        if (disc_->language(block) < 0)
            continue;
        sequence_ = 0;
        for (int type : kOrder)
            addItems(type, block);
    }

    size_t total = 0;
    for (int block = 0; block < kBlocks; ++block) {
        const size_t count = blockPacks_[size_t(block)].size();
        if (count > 0 && count + 3 > size_t(kMaxPacksPerBlock)) {
            logMessage(logERR, where,
                "CD-TEXT of language block %d needs %zu packs, more than the %d it can hold.", block,
                count + 3, kMaxPacksPerBlock);
            for (auto& list : blockPacks_)
                list.clear();
            return 1;
        }
        total += count;
    }
    if (total == 0)
        return 0;

    // Size information: every block that holds packs is counted with its three size packs.
    for (auto& record : sizeInfo_) {
        record[0] = 0;
        record[1] = 1;
        record[2] = uint8_t(tracks_.size());
        record[3] = 0;
        for (int j = 0; j < kBlocks; ++j) {
            if (blockPacks_[size_t(j)].empty())
                continue;
            record[size_t(28 + j)] = uint8_t(disc_->language(j));
            record[size_t(20 + j)] = uint8_t(record[size_t(20 + j)] + 3);
        }
        record[19] = uint8_t(record[19] + 3);
    }
    for (int block = 0; block < kBlocks; ++block) {
        if (blockPacks_[size_t(block)].empty())
            continue;
        // Taken before the size packs are added, which count themselves into the record.
        const std::array<uint8_t, 36> snapshot = sizeInfo_[size_t(block)];
        sequence_ = snapshot[size_t(20 + block)] - 2;
        encodeItem(kSizeInfo, block, 0, snapshot.data(), int(snapshot.size()));
    }

    for (auto& list : blockPacks_) {
        for (Pack& pack : list) {
            const uint16_t crc = SubChannel::crc16(pack.data(), 16);
            pack[16] = uint8_t(~(crc >> 8));
            pack[17] = uint8_t(~crc);
            logMessage(logDEBUG, where,
                "CD-TEXT packs: %02x %02x %02x %02x: %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x "
                "%02x  "
                "CRC: %02x %02x",
                pack[0], pack[1], pack[2], pack[3], pack[4], pack[5], pack[6], pack[7], pack[8], pack[9],
                pack[10], pack[11], pack[12], pack[13], pack[14], pack[15], pack[16], pack[17]);
        }
    }

    // Four packs to a record; the list repeats until the packs fill whole records.
    const std::vector<Pack> all = packs();
    const size_t n = all.size();
    const size_t recordCount = n % 4 == 0 ? n / 4 : n % 4 == 2 ? n / 2 : n;
    records_.resize(recordCount);
    size_t next = 0;
    for (PWSubChannel96& record : records_) {
        uint8_t packed[4 * kPackSize];
        for (int k = 0; k < 4; ++k, next = (next + 1) % n)
            std::memcpy(packed + k * kPackSize, all[next].data(), kPackSize);
        record.setPackedRw(packed);
    }
    return 0;
}
