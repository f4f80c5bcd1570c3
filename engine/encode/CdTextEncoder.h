#pragma once
// Turns the CD-TEXT items of a disc (disc and track texts in up to eight language blocks)
// into the 18-byte packs of the CD-TEXT format, and those into 96-byte
// sub-channel records whose R-W channels carry them, four packs to a block, for writing
// into the lead-in.
#include "engine/core/CdText.h"
#include "engine/encode/SubChannel.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CdTextEncoder
{
public:
    static constexpr int kPackSize = 18;
    static constexpr int kBlocks = 8;
    // Sequence numbers are one byte: a language block holds at most 256 packs.
    static constexpr int kMaxPacksPerBlock = 256;
    using Pack = std::array<uint8_t, kPackSize>;

    // The disc's items with the language of each block, and the items of tracks 1, 2, ...
    // (a null entry: a track without items). Not owned; they must outlive encode(). No disc
    // set: nothing to encode.
    CdTextEncoder(const CdTextSet* disc, std::vector<const CdTextSet*> tracks);
    CdTextEncoder(const CdTextEncoder&) = delete;
    CdTextEncoder& operator=(const CdTextEncoder&) = delete;

    // Builds the packs with their CRCs and the records. 0, or 1 (logged, nothing built)
    // when a language block would need more packs than its sequence numbers can count.
    int encode();

    // The records, owned by the encoder; empty when there are no packs.
    std::span<const PWSubChannel96> subChannels() const { return records_; }
    // The packs in the order they are sent: by language block, in creation order within.
    std::vector<Pack> packs() const;

private:
    void addItems(int packType, int block);
    void encodeItem(int packType, int block, int track, const uint8_t* data, int length);
    Pack& newPack(int packType, int block, int trackByte, int characterPosition);

    const CdTextItem* trackItem(int track, int block, int packType) const;

    const CdTextSet* disc_;
    std::vector<const CdTextSet*> tracks_;
    std::array<std::vector<Pack>, kBlocks> blockPacks_;
    std::array<std::array<uint8_t, 36>, kBlocks> sizeInfo_ {};
    int lastPackUsed_ = 0; // text bytes in the newest pack, 0-12
    int sequence_ = 0;
    std::vector<PWSubChannel96> records_;
};
