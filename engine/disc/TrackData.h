#pragma once
// One piece of a track's contents: a stretch of an audio file (raw samples or WAVE), of a
// data file, of standard input or of a named pipe, a run of silence or zero data, or data
// streamed from a BlockSource.
// Lengths count 4-byte stereo samples (sample-addressed pieces) or bytes.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class BlockSource;

class TrackData
{
public:
    enum Mode {
        AUDIO = 0,
        MODE0 = 1,
        MODE1 = 2,
        MODE2 = 3,
        MODE2_FORM1 = 4,
        MODE2_FORM2 = 5,
        MODE2_FORM_MIX = 6,
        MODE1_RAW = 7,
        MODE2_RAW = 8,
    };
    enum SubChannelMode { SUBCHAN_NONE = 0, SUBCHAN_RW = 1, SUBCHAN_RW_RAW = 2 };
    enum Kind { PIECE_FILE = 0, PIECE_ZERO = 1, PIECE_STDIN = 2, PIECE_FIFO = 3, PIECE_SOURCE = 4 };
    enum FileType { FILE_RAW = 0, FILE_WAVE = 1 };

    // Sizes of files that hold a disc image stay below this; larger ones are refused.
    static constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

    // Audio file; "-" reads standard input.
    TrackData(const char* fileName, uint64_t offset, uint64_t startSample, uint64_t length);
    // Silence of `length` samples.
    explicit TrackData(uint64_t length);
    // Zero data of `length` bytes.
    TrackData(Mode mode, SubChannelMode subChannelType, uint64_t length);
    // Data file; "-" reads standard input.
    TrackData(
        Mode mode, SubChannelMode subChannelType, const char* fileName, uint64_t offset, uint64_t length);
    // Named pipe.
    static TrackData fifo(Mode mode, SubChannelMode subChannelType, const char* fileName, uint64_t length);
    // Data streamed from `source`, read once from its start: `length` samples of audio (raw, in
    // the engine's sample order) or bytes of the mode's blocks. Copies of the piece share the
    // source.
    static TrackData streamed(
        Mode mode, SubChannelMode subChannelType, std::shared_ptr<BlockSource> source, uint64_t length);

    TrackData(const TrackData& other);
    TrackData& operator=(const TrackData& other);
    virtual ~TrackData() = default;

    bool sampleAddressed() const { return sampleAddressed_; }
    Kind kind() const { return kind_; }
    Mode mode() const { return mode_; }
    SubChannelMode subChannelType() const { return subChannelType_; }
    FileType fileType() const { return fileType_; }
    // Null for a zero piece; "STDIN" for standard input; the source's name for a source piece.
    const char* fileName() const { return hasName_ ? fileName_.c_str() : nullptr; }
    // The source of a source piece, else null.
    BlockSource* source() const { return source_.get(); }
    uint64_t offset() const { return offset_; }
    uint64_t length() const { return length_; }
    uint64_t startSample() const { return startSample_; }
    bool swapSamples() const { return swapSamples_; }

    void setLength(uint64_t length) { length_ = length; }
    void setSwapSamples(bool swap) { swapSamples_ = swap; }

    // Fills in the length of a file piece from the file: 0, 1 (file unusable), 2 (bad offset
    // or start).
    int determineLength();
    // Tests that the piece can be read in full before a disc is written: 0 or 2.
    int check(int trackNumber) const;
    // The piece's toc-file line; file names as a toc file in `tocFolder` names them (as they
    // are when it is empty).
    void print(std::ostream& out, const std::string& tocFolder = {}) const;

    // WAVE header test: 0, 1 (unreadable or corrupted), 2 (not a usable WAVE file).
    static int waveLength(
        const char* fileName, uint64_t offset, uint64_t* headerLength, uint64_t* sampleCount);
    // Samples of audio in a raw or WAVE file after `offset`: 0; 1 cannot open; 2 size unknown;
    // 3 unusable WAVE header; 4 file shorter than offset. `error` gets the errno value of 1
    // and 2.
    static int audioDataLength(
        const char* fileName, uint64_t offset, uint64_t* sampleCount, int* error = nullptr);
    // Bytes after `offset`: 0, 1 (cannot open or size unknown), 2 (file shorter than offset),
    // 3 (file larger than kMaxFileSize). `error` gets the errno value of 1.
    static int fileByteLength(
        const char* fileName, uint64_t offset, uint64_t* byteCount, int* error = nullptr);
    static FileType fileTypeOf(const char* name);
    static int blockSize(int mode, int subChannelType);
    static int subChannelLength(int subChannelType);
    static const char* modeName(int mode);
    static const char* subChannelName(int subChannelType);

protected:
    TrackData() = default;

private:
    bool sampleAddressed_ = false;
    Kind kind_ = PIECE_ZERO;
    Mode mode_ = AUDIO;
    SubChannelMode subChannelType_ = SUBCHAN_NONE;
    FileType fileType_ = FILE_RAW;
    bool hasName_ = false;
    std::string fileName_;
    uint64_t offset_ = 0;
    uint64_t length_ = 0;
    uint64_t startSample_ = 0;
    bool swapSamples_ = false;
    std::shared_ptr<BlockSource> source_;

    void setName(const char* fileName);
};

// One link of a track's chain of pieces.
class TrackDataChain : public TrackData
{
public:
    TrackDataChain(bool isData, uint64_t position, const TrackData& piece);
    TrackDataChain(bool isData, const TrackData& piece);
    TrackDataChain(const TrackDataChain& other);
    TrackDataChain& operator=(const TrackDataChain&) = delete;
    ~TrackDataChain() override = default;

    // Where the piece begins inside the track, in the piece's units.
    uint64_t position() const { return position_; }
    // 0: a padding piece made by the track.
    bool isData() const { return isData_; }
    TrackDataChain* next() const { return next_; }
    TrackDataChain* previous() const { return previous_; }

private:
    friend class Track;
    uint64_t position_ = 0;
    bool isData_ = true;
    TrackDataChain* next_ = nullptr;
    TrackDataChain* previous_ = nullptr;
};
