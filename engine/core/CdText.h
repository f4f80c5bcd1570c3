#pragma once
// CD-TEXT items by pack type (0x80-0x8F) and language block (0-7), and the sets that hold
// them: one per disc (with the language map of the eight blocks) and one per track.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CdTextItem
{
public:
    enum PackType {
        TITLE = 0x80,
        PERFORMER = 0x81,
        SONGWRITER = 0x82,
        COMPOSER = 0x83,
        ARRANGER = 0x84,
        MESSAGE = 0x85,
        DISC_ID = 0x86,
        GENRE = 0x87,
        TOC_INFO1 = 0x88,
        TOC_INFO2 = 0x89,
        RESERVED1 = 0x8A,
        RESERVED2 = 0x8B,
        RESERVED3 = 0x8C,
        RESERVED4 = 0x8D,
        UPC_EAN = 0x8E, // "ISRC" on a track
        ISRC = 0x8E,
        SIZE_INFO = 0x8F,
    };
    enum DataKind { STRING = 0, BINARY = 2 };

    // A character string; the stored data keeps its terminating zero.
    CdTextItem(int packType, int block, const char* text);
    // Binary data; no data when length <= 0.
    CdTextItem(int packType, int block, const uint8_t* bytes, int length);
    // A GENRE item: code high, code low, then the description with its zero when given.
    CdTextItem(int block, uint8_t codeHigh, uint8_t codeLow, const char* description);
    CdTextItem(const CdTextItem&) = default;
    CdTextItem& operator=(const CdTextItem&) = default;
    virtual ~CdTextItem() = default;

    int dataKind() const { return dataKind_; }
    int packType() const { return packType_; }
    int block() const { return block_; }
    const uint8_t* data() const { return data_.empty() ? nullptr : data_.data(); }
    int dataLength() const { return int(data_.size()); }
    // The string without its terminating zero (string items).
    std::string text() const;

    // The item's toc-file text.
    void print(bool isTrack, std::ostream& out) const;

    static const char* packTypeName(bool isTrack, int packType);
    // The same value for 0x81-0x8F, TITLE for anything else.
    static int packTypeFromInt(int value);
    static bool isBinaryPack(int packType);
    static bool isTrackPack(int packType);
    // Genre code and description of a CDDB category (case-insensitive); 1 when found.
    static int genreFromCddbCategory(
        const char* category, int* codeHigh, int* codeLow, std::string* description);

private:
    int dataKind_ = STRING;
    int packType_ = TITLE;
    int block_ = 0;
    std::vector<uint8_t> data_;
};

class CdTextSet
{
public:
    static constexpr int kBlocks = 8;

    CdTextSet();
    CdTextSet(const CdTextSet& other);
    CdTextSet& operator=(const CdTextSet& other);
    virtual ~CdTextSet() = default;

    // Takes ownership; replaces an item of the same pack type and block. Keeps the items
    // ordered by block, then pack type.
    void add(CdTextItem* item);
    void remove(int packType, int block);
    const CdTextItem* find(int block, int packType) const;

    void setLanguage(int block, int code);
    int language(int block) const; // -1 when unused or out of range

    int itemCount() const { return int(items_.size()); }
    const CdTextItem* item(int i) const { return items_[size_t(i)].get(); }
    const std::vector<std::unique_ptr<CdTextItem>>& items() const { return items_; }

    // The set's toc-file text; nothing when it holds no item.
    void print(bool isTrack, std::ostream& out) const;

private:
    std::vector<std::unique_ptr<CdTextItem>> items_;
    int languages_[kBlocks];
};
