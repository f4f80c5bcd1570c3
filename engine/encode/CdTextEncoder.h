#pragma once
// Turns the CD-TEXT items of a table of contents (disc and track texts in up to eight
// language blocks) into the 18-byte packs of the CD-TEXT format, and those into 96-byte
// sub-channel records whose R-W channels carry them, four packs to a block, for writing
// into the lead-in.
#include "engine/encode/SubChannel.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class Toc;

class CdTextEncoder
{
public:
    static constexpr int kPackSize = 18;
    static constexpr int kBlocks = 8;
    // Sequence numbers are one byte: a language block holds at most 256 packs.
    static constexpr int kMaxPacksPerBlock = 256;
    using Pack = std::array<uint8_t, kPackSize>;

    // The table of contents is not owned and must outlive encode().
    explicit CdTextEncoder(const Toc* toc);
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

    const Toc* toc_;
    std::array<std::vector<Pack>, kBlocks> blockPacks_;
    std::array<std::array<uint8_t, 36>, kBlocks> sizeInfo_ {};
    int lastPackUsed_ = 0; // text bytes in the newest pack, 0-12
    int sequence_ = 0;
    std::vector<PWSubChannel96> records_;
};
