#pragma once
// One track of a disc image: its mode, sub-channel type, chain of data pieces, pre-gap and
// post-gap bounds, index marks, ISRC, flags and CD-TEXT.
#include "engine/core/CdText.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/TrackData.h"

#include <cstdint>
#include <ostream>
#include <string>

class Track
{
public:
    static constexpr int kMaxIndexMarks = 98;
    enum Flag { FLAG_COPY = 1, FLAG_PRE_EMPHASIS = 2, FLAG_FOUR_CHANNEL = 4 };

    Track(TrackData::Mode mode, TrackData::SubChannelMode subChannelType);
    Track(const Track& other);
    Track& operator=(const Track& other);
    virtual ~Track();

    TrackData::Mode mode() const { return mode_; }
    TrackData::SubChannelMode subChannelType() const { return subChannelType_; }
    // -1 before the first piece, 1 pieces count samples, 0 pieces count bytes.
    int sampleAddressed() const { return sampleAddressed_; }
    MsfTime length() const { return length_; }
    MsfTime start() const { return start_; }
    MsfTime end() const { return end_; }
    // Units of one block in the pieces: 588 samples, or the block size of the track's mode.
    uint64_t blockLength() const;

    int pieceCount() const { return pieceCount_; }
    const TrackDataChain* firstPiece() const { return firstPiece_; }
    const TrackDataChain* lastPiece() const { return lastPiece_; }

    // 0; 1 a padding link; 2 the piece's addressing differs from the track's. Stores a copy.
    int appendPiece(const TrackDataChain& link);
    // Wraps the piece as a data link.
    int appendPiece(const TrackData& piece);
    // 0, or 1 when position >= length.
    int setStart(MsfTime position);
    // 0; 1 position >= length; 2 position within the pre-gap; 3 no room for its index mark.
    int setEnd(MsfTime position);
    // 0; 1 98 marks in use; 2 offset >= length - start; 3 offset 0; 4 not after the last mark.
    int appendIndexMark(MsfTime offset);
    // 0; 1 no room; 2 offset out of range, 0, or already there. Keeps the marks ascending.
    int insertIndexMark(MsfTime offset);
    int indexCount() const { return indexCount_; }
    MsfTime indexMark(int i) const;

    // 0, or 1 for a text that is not an ISRC; null or empty clears it.
    int setIsrc(const char* text);
    bool isrcValid() const { return isrcValid_; }
    // The 12 characters, empty when not set.
    std::string isrc() const;
    const char* isrcCountry() const { return isrcCountry_; } // 2 characters
    const char* isrcOwner() const { return isrcOwner_; } // 3 characters
    const uint8_t* isrcYear() const { return isrcYear_; } // 2 digit values
    const uint8_t* isrcSerial() const { return isrcSerial_; } // 5 digit values

    uint8_t flags() const { return flags_; }
    bool copyPermitted() const { return flags_ & FLAG_COPY; }
    bool preEmphasis() const { return flags_ & FLAG_PRE_EMPHASIS; }
    bool fourChannelAudio() const { return flags_ & FLAG_FOUR_CHANNEL; }
    void setCopyPermitted(bool on) { setFlag(FLAG_COPY, on); }
    void setPreEmphasis(bool on) { setFlag(FLAG_PRE_EMPHASIS, on); }
    void setFourChannelAudio(bool on) { setFlag(FLAG_FOUR_CHANNEL, on); }

    const CdTextSet& cdText() const { return cdText_; }
    // Takes ownership; replaces an item of the same pack type and block.
    void addCdTextItem(CdTextItem* item) { cdText_.add(item); }

    bool hasPadding() const;
    // The piece holding the position (the track's piece units), or null at or past the end.
    const TrackDataChain* findPieceAt(uint64_t position) const;
    // Links newPiece (owned from now on) after piece, or at the head for null.
    void insertPieceAfter(const TrackDataChain* piece, TrackDataChain* newPiece);
    // Unlinks the piece and hands it to the caller.
    TrackDataChain* removePiece(const TrackDataChain* piece);

    // 0 good; bit 0 shorter than 4 seconds; bit 1 a piece failed its check.
    int check(int trackNumber) const;
    // Recomputes padding, length and piece positions.
    void update();
    // Reports broken chain links at debug level.
    void checkConsistency() const;
    // The track's toc-file lines.
    void print(std::ostream& out, const std::string& tocFolder = {}) const;

    // One empty block for a gap: encoding mode 0 raw sectors, 1 cooked blocks.
    static void encodeZeroData(
        int encodingMode, int mode, int subChannelType, int32_t address, uint8_t* buffer);

private:
    TrackData::Mode mode_;
    TrackData::SubChannelMode subChannelType_;
    int sampleAddressed_ = -1;
    MsfTime length_;
    MsfTime start_;
    MsfTime end_;
    int pieceCount_ = 0;
    TrackDataChain* firstPiece_ = nullptr;
    TrackDataChain* lastPiece_ = nullptr;
    int indexCount_ = 0;
    MsfTime indexMarks_[kMaxIndexMarks];
    bool isrcValid_ = false;
    char isrcCountry_[2] = {};
    char isrcOwner_[3] = {};
    uint8_t isrcYear_[2] = {};
    uint8_t isrcSerial_[5] = {};
    uint8_t flags_ = 0;
    CdTextSet cdText_;

    void setFlag(int flag, bool on) { flags_ = on ? uint8_t(flags_ | flag) : uint8_t(flags_ & ~flag); }
    void linkAfter(TrackDataChain* piece, TrackDataChain* newPiece);
    void unlink(TrackDataChain* piece);
    void clearPieces();
    // Completes and scrambles an all-zero raw data sector for the address.
    static void encodeZeroSector(int mode, int32_t address, uint8_t* sector);
};
