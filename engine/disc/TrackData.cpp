/*
 * Describes one stretch of track content, whether zeros, a file, standard input, a FIFO or a
 * streamed source, and measures, checks and prints it. The kind set at construction steers
 * determineLength, check and print. Lengths count 4-byte samples when sampleAddressed_ is set and
 * bytes otherwise. File sizes come from fileByteLength for data modes and from audioDataLength for
 * audio, which turns to waveLength for names ending in .wav. determineLength overwrites the length
 * with what the file offers, whereas check compares and changes nothing. TrackDataChain adds the
 * position a piece has in a track's chain.
 */
#include "engine/disc/TrackData.h"

#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/BlockSource.h"
#include "engine/disc/DiscFile.h"
#include "engine/disc/TocPaths.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

namespace
{

// Both tables are indexed by the mode value, so their entries must stay in the order of
// TrackData::Mode, from AUDIO to MODE2_RAW.
const char* const kModeNames[] = { "AUDIO", "MODE0", "MODE1", "MODE2", "MODE2_FORM1", "MODE2_FORM2",
    "MODE2_FORM_MIX", "MODE1_RAW", "MODE2_RAW" };
const int kModeBlockSizes[] = { 2352, 2336, 2048, 2336, 2048, 2324, 2336, 2352, 2352 };

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A length or start of a toc-file line: msf text when it is a whole number of blocks.
std::string lengthText(uint64_t value, uint64_t blockLength)
{
    // With 588-sample blocks, 44100 is exactly 75 blocks and becomes msf text, while 44101 stays a
    // plain number. The INT32_MAX test keeps the block count within the int32_t cast.
    if (blockLength > 0 && value % blockLength == 0 && value / blockLength <= INT32_MAX)
        return MsfTime(int32_t(value / blockLength)).text();
    return std::to_string(value);
}

} // namespace

// offset is in bytes, startSample and length are in samples. The kind set here is provisional:
// setName turns it into PIECE_STDIN when the name is "-".
TrackData::TrackData(const char* fileName, uint64_t offset, uint64_t startSample, uint64_t length)
    : sampleAddressed_(true)
    , kind_(PIECE_FILE)
    , mode_(AUDIO)
    , offset_(offset)
    , length_(length)
    , startSample_(startSample)
{
    setName(fileName);
}

TrackData::TrackData(uint64_t length)
    : sampleAddressed_(true)
    , kind_(PIECE_ZERO)
    , mode_(AUDIO)
    , length_(length)
{
}

TrackData::TrackData(Mode mode, SubChannelMode subChannelType, uint64_t length)
    : sampleAddressed_(false)
    , kind_(PIECE_ZERO)
    , mode_(mode)
    , subChannelType_(subChannelType)
    , length_(length)
{
}

TrackData::TrackData(
    Mode mode, SubChannelMode subChannelType, const char* fileName, uint64_t offset, uint64_t length)
    : sampleAddressed_(false)
    , kind_(PIECE_FILE)
    , mode_(mode)
    , subChannelType_(subChannelType)
    , offset_(offset)
    , length_(length)
{
    setName(fileName);
}

// Sets the fields itself rather than through setName, so a FIFO named "-" stays a FIFO and the
// ending of the name has no say in the file type.
TrackData TrackData::fifo(Mode mode, SubChannelMode subChannelType, const char* fileName, uint64_t length)
{
    TrackData piece;
    piece.sampleAddressed_ = false;
    piece.kind_ = PIECE_FIFO;
    piece.mode_ = mode;
    piece.subChannelType_ = subChannelType;
    piece.hasName_ = true;
    piece.fileName_ = fileName ? fileName : "";
    piece.length_ = length;
    return piece;
}

TrackData TrackData::streamed(
    Mode mode, SubChannelMode subChannelType, std::shared_ptr<BlockSource> source, uint64_t length)
{
    TrackData piece;
    piece.sampleAddressed_ = mode == AUDIO;
    piece.kind_ = PIECE_SOURCE;
    piece.mode_ = mode;
    piece.subChannelType_ = subChannelType;
    piece.hasName_ = true;
    // Must come before the move below, which empties source. A null source is accepted here and
    // refused later by check.
    piece.fileName_ = source ? source->name() : std::string();
    piece.length_ = length;
    piece.source_ = std::move(source);
    return piece;
}

void TrackData::setName(const char* fileName)
{
    hasName_ = true;
    if (fileName && std::strcmp(fileName, "-") == 0) {
        kind_ = PIECE_STDIN;
        fileName_ = "STDIN";
        fileType_ = FILE_RAW;
        return;
    }
    fileName_ = fileName ? fileName : "";
    fileType_ = fileTypeOf(fileName_.c_str());
}

// Delegates to the assignment so that one list of fields serves both; a new field has to be added
// there, or copies lose it.
TrackData::TrackData(const TrackData& other)
{
    *this = other;
}

TrackData& TrackData::operator=(const TrackData& other)
{
    sampleAddressed_ = other.sampleAddressed_;
    kind_ = other.kind_;
    mode_ = other.mode_;
    subChannelType_ = other.subChannelType_;
    fileType_ = other.fileType_;
    hasName_ = other.hasName_;
    fileName_ = other.fileName_;
    offset_ = other.offset_;
    length_ = other.length_;
    startSample_ = other.startSample_;
    swapSamples_ = other.swapSamples_;
    source_ = other.source_;
    // Zeros come from no file, so a name, start or file type taken from the other piece is reset.
    if (kind_ == PIECE_ZERO) {
        hasName_ = false;
        fileName_.clear();
        startSample_ = 0;
        fileType_ = FILE_RAW;
    }
    return *this;
}

TrackData::FileType TrackData::fileTypeOf(const char* name)
{
    if (!name)
        return FILE_RAW;
    // The last dot and exactly four characters decide: "a.WAV" is a WAVE file, "a.wave" and "wav"
    // are raw.
    const char* dot = std::strrchr(name, '.');
    if (!dot || std::strlen(dot) != 4)
        return FILE_RAW;
    const char* wav = ".wav";
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(dot[i])) != wav[i])
            return FILE_RAW;
    return FILE_WAVE;
}

int TrackData::subChannelLength(int subChannelType)
{
    return (subChannelType == SUBCHAN_RW || subChannelType == SUBCHAN_RW_RAW) ? 96 : 0;
}

// Bytes one block takes in storage, sub-channel bytes included: MODE1 with RW gives 2048 + 96 =
// 2144. A mode outside the table counts as 0.
int TrackData::blockSize(int mode, int subChannelType)
{
    int size = (mode >= AUDIO && mode <= MODE2_RAW) ? kModeBlockSizes[mode] : 0;
    return size + subChannelLength(subChannelType);
}

const char* TrackData::modeName(int mode)
{
    return (mode >= AUDIO && mode <= MODE2_RAW) ? kModeNames[mode] : nullptr;
}

const char* TrackData::subChannelName(int subChannelType)
{
    switch (subChannelType) {
    case SUBCHAN_NONE:
        return "";
    case SUBCHAN_RW:
        return "RW";
    case SUBCHAN_RW_RAW:
        return "RW_RAW";
    default:
        return nullptr;
    }
}

// Returns 1 when the size cannot be found, 2 when offset lies past the end and 3 when the whole
// file exceeds kMaxFileSize. An offset equal to the size passes and gives 0 bytes. byteCount is
// written on success only.
int TrackData::fileByteLength(const char* fileName, uint64_t offset, uint64_t* byteCount, int* error)
{
    uint64_t size = 0;
    int rc = discFileSize(fileName, &size, error);
    if (rc != 0)
        return 1;
    if (size < offset)
        return 2;
    if (size > kMaxFileSize)
        return 3;
    if (byteCount)
        *byteCount = size - offset;
    return 0;
}

// Returns 1 or 2 when discFileSize fails, 3 for an unacceptable WAVE header and 4 for an offset
// past the end. The count is zeroed first, so a failure leaves 0 behind. Raw files drop an
// incomplete last sample: 1002 bytes give 250 samples and a warning.
int TrackData::audioDataLength(const char* fileName, uint64_t offset, uint64_t* sampleCount, int* error)
{
    if (sampleCount)
        *sampleCount = 0;
    uint64_t size = 0;
    int rc = discFileSize(fileName, &size, error);
    if (rc == 1)
        return 1;
    if (rc != 0)
        return 2;
    if (size < offset)
        return 4;
    if (fileTypeOf(fileName) == FILE_RAW) {
        if ((size - offset) % 4 != 0)
            logMessage(logWARN, "TrackData::audioDataLength",
                "Length of file \"%s\" is not a multiple of sample size (4).", fileName);
        if (sampleCount)
            *sampleCount = (size - offset) / 4;
        return 0;
    }
    uint64_t count = 0;
    if (waveLength(fileName, offset, nullptr, &count) != 0)
        return 3;
    if (sampleCount)
        *sampleCount = count;
    return 0;
}

// Returns 1 when the file cannot be read or its chunks are broken, 2 when it is not RIFF/WAVE or
// not 16-bit stereo PCM at 44100 Hz. The WAVE data may start at offset inside a larger file, and
// headerLength is counted from there to the first sample.
int TrackData::waveLength(
    const char* fileName, uint64_t offset, uint64_t* headerLength, uint64_t* sampleCount)
{
    static const char* const where = "TrackData::waveLength";
    DiscFile file;
    if (!file.open(fileName)) {
        logMessage(
            logERR, where, "Cannot open audio file \"%s\" for reading: %s", fileName, file.errorText());
        return 1;
    }
    uint64_t size = 0;
    if (!file.size(&size)) {
        logMessage(logERR, where, "Cannot fstat audio file \"%s\": %s", fileName, file.errorText());
        return 1;
    }
    if (offset > 0 && (offset > size || !file.seek(offset))) {
        logMessage(logERR, where, "Cannot seek to offset %" PRIu64 " in file \"%s\": %s", offset, fileName,
            offset > size ? "Invalid argument" : file.errorText());
        return 1;
    }

    uint8_t head[12];
    if (file.read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "WAVE", 4) != 0) {
        logMessage(logERR, where, "%s: not a WAVE file.", fileName);
        return 2;
    }

    // Finds the next chunk called `name`, skipping others; the file position ends right
    // after the chunk's header. Chunks that run past the end of the file are refused.
    uint64_t pos = offset + 12;
    auto findChunk = [&](const char* name, uint64_t* length) -> bool {
        for (;;) {
            uint8_t header[8];
            if (pos + 8 > size || file.read(header, 8) != 8)
                return false;
            pos += 8;
            uint64_t chunkLength = le32(header + 4);
            // The matching chunk's length goes back untested, because the callers treat an
            // overlong one differently: fmt is refused, data is shortened.
            if (std::memcmp(header, name, 4) == 0) {
                *length = chunkLength;
                return true;
            }
            // RIFF chunks are padded to an even length without counting the pad byte: a 5-byte
            // chunk moves pos by 6.
            chunkLength += chunkLength & 1;
            if (chunkLength > size - pos)
                return false;
            pos += chunkLength;
            if (!file.seek(pos))
                return false;
        }
    };

    uint64_t fmtLength = 0;
    if (!findChunk("fmt ", &fmtLength) || fmtLength < 16 || fmtLength > size - pos) {
        logMessage(logERR, where, "%s: corrupted WAVE file.", fileName);
        return 1;
    }
    uint8_t fmt[16];
    if (file.read(fmt, 16) != 16) {
        logMessage(logERR, where, "%s: corrupted WAVE file.", fileName);
        return 1;
    }
    if (le16(fmt) != 1) {
        logMessage(logERR, where, "%s: not in PCM format.", fileName);
        return 2;
    }
    if (le16(fmt + 2) != 2) {
        logMessage(logERR, where, "%s: found %d channel(s), require 2 channels.", fileName, le16(fmt + 2));
        return 2;
    }
    if (le32(fmt + 4) != 44100) {
        logMessage(
            logERR, where, "%s: found sampling rate %" PRIu32 ", require 44100.", fileName, le32(fmt + 4));
        return 2;
    }
    if (le16(fmt + 14) != 16) {
        logMessage(logERR, where, "%s: found %d bits per sample, require 16.", fileName, le16(fmt + 14));
        return 2;
    }
    // pos still points at the start of the fmt body, since reading it did not move pos. The seek
    // skips any extension past the 16 bytes read, plus the pad byte.
    pos += fmtLength + (fmtLength & 1);
    uint64_t dataLength = 0;
    if (pos > size || !file.seek(pos) || !findChunk("data", &dataLength)) {
        logMessage(logERR, where, "%s: corrupted WAVE file.", fileName);
        return 1;
    }
    // A stated length beyond the end of the file is cut, not refused. With size 1044, pos 44 and a
    // stated 4000, 1000 bytes remain, giving 250 samples.
    if (dataLength > size - pos) {
        logMessage(logWARN, where,
            "%s: file length does not match length from WAVE header - using actual length.", fileName);
        dataLength = size - pos;
    }
    if (dataLength % 4 != 0)
        logMessage(
            logWARN, where, "%s: length of data chunk is not a multiple of sample size (4).", fileName);
    // pos now stands right after the data chunk's header; in a plain file with a 16-byte fmt chunk
    // that is 12 + 8 + 16 + 8 = 44.
    if (headerLength)
        *headerLength = pos - offset;
    if (sampleCount)
        *sampleCount = dataLength / 4;
    return 0;
}

// Sets length_ to what the file holds from offset_ and, for sample-addressed pieces, startSample_
// on; other kinds keep the length they were given. Returns 1 when the file cannot be used, 2 when
// the offset or start is out of range or a data file is too large. A failure leaves length_ as it
// was.
int TrackData::determineLength()
{
    static const char* const where = "TrackData::determineLength";
    if (kind_ != PIECE_FILE)
        return 0;
    const char* name = fileName_.c_str();
    int error = 0;
    if (mode_ != AUDIO) {
        uint64_t bytes = 0;
        switch (fileByteLength(name, offset_, &bytes, &error)) {
        case 0:
            length_ = bytes;
            return 0;
        case 1:
            logMessage(logERR, where, "Cannot open data file \"%s\": %s", name, std::strerror(error));
            return 1;
        case 2:
            logMessage(logERR, where, "Invalid offset %" PRIu64 " for data file \"%s\".", offset_, name);
            return 2;
        default:
            logMessage(logERR, where, "Data file \"%s\" is larger than 4 GiB.", name);
            return 2;
        }
    }
    uint64_t samples = 0;
    switch (audioDataLength(name, offset_, &samples, &error)) {
    case 0:
        break;
    case 1:
        logMessage(logERR, where, "Cannot open audio file \"%s\": %s", name, std::strerror(error));
        return 1;
    case 2:
        logMessage(
            logERR, where, "Cannot determine length of audio file \"%s\": %s", name, std::strerror(error));
        return 1;
    case 3:
        logMessage(logERR, where, "Header of audio file \"%s\" is corrupted.", name);
        return 1;
    default:
        logMessage(logERR, where, "Invalid offset %" PRIu64 " for audio file \"%s\".", offset_, name);
        return 2;
    }
    if (sampleAddressed_) {
        // A start equal to the sample count is refused as well, since nothing would be left; the
        // test also keeps the subtraction below from wrapping. 1000 samples and a start of 200
        // give 800.
        if (startSample_ >= samples) {
            logMessage(logERR, where, "Start position %" PRIu64 " exceeds available data of file \"%s\".",
                startSample_, name);
            return 2;
        }
        length_ = samples - startSample_;
    } else {
        length_ = samples * 4;
    }
    return 0;
}

// Returns 0 or 2 and logs the reason; trackNumber serves the messages. It asks whether the file
// can supply length_ as it stands.
int TrackData::check(int trackNumber) const
{
    static const char* const where = "TrackData::check";
    const char* name = fileName_.c_str();
    switch (kind_) {
    case PIECE_ZERO:
    case PIECE_STDIN:
        return 0;
    case PIECE_SOURCE:
        if (!source_) {
            logMessage(logERR, where, "Track %d: The streamed data has no source.", trackNumber);
            return 2;
        }
        return 0;
    case PIECE_FIFO: {
        std::string reason;
        // A FIFO has no size to compare with length_, so being readable is all that is asked.
        if (!discPathReadable(name, &reason)) {
            logMessage(
                logERR, where, "Track %d: Cannot access FIFO \"%s\": %s", trackNumber, name, reason.c_str());
            return 2;
        }
        return 0;
    }
    case PIECE_FILE:
        break;
    }

    int error = 0;
    if (mode_ != AUDIO) {
        uint64_t bytes = 0;
        switch (fileByteLength(name, offset_, &bytes, &error)) {
        case 0:
            break;
        case 1:
            logMessage(logERR, where, "Track %d: Cannot open data file \"%s\": %s", trackNumber, name,
                std::strerror(error));
            return 2;
        case 2:
            logMessage(logERR, where, "Track %d: Invalid offset %" PRIu64 " for data file \"%s\".",
                trackNumber, offset_, name);
            return 2;
        default:
            logMessage(logERR, where, "Track %d: Data file \"%s\" is larger than 4 GiB.", trackNumber, name);
            return 2;
        }
        // determineLength reports success with a length of 0 when offset_ equals the file size;
        // such a piece is refused here.
        if (length_ == 0) {
            logMessage(
                logERR, where, "Track %d: Requested length for data file \"%s\" is 0.", trackNumber, name);
            return 2;
        }
        if (bytes < length_) {
            logMessage(logERR, where,
                "Track %d: Requested length (%" PRIu64 " bytes) exceeds length of file \"%s\" (%" PRIu64
                " bytes at offset %" PRIu64 ").",
                trackNumber, length_, name, bytes, offset_);
            return 2;
        }
        return 0;
    }

    if (fileType_ == FILE_WAVE && subChannelType_ != SUBCHAN_NONE) {
        logMessage(logERR, where, "Track %d: WAVE audio files cannot contain sub-channel data.", trackNumber);
        return 2;
    }
    uint64_t samples = 0;
    switch (audioDataLength(name, offset_, &samples, &error)) {
    case 0:
        break;
    case 1:
        logMessage(logERR, where, "Track %d: Cannot open audio file \"%s\": %s", trackNumber, name,
            std::strerror(error));
        return 2;
    case 2:
        logMessage(logERR, where, "Track %d: Cannot access audio file \"%s\": %s", trackNumber, name,
            std::strerror(error));
        return 2;
    case 3:
        logMessage(logERR, where, "Track %d: %s: Unacceptable WAVE file.", trackNumber, name);
        return 2;
    default:
        logMessage(logERR, where, "Track %d: Invalid offset %" PRIu64 " for audio file \"%s\".", trackNumber,
            offset_, name);
        return 2;
    }
    if (length_ == 0) {
        logMessage(
            logERR, where, "Track %d: Requested length for audio file \"%s\" is 0.", trackNumber, name);
        return 2;
    }
    if (sampleAddressed_) {
        // With 1000 samples in the file, a start of 300 and a length of 800 fail, as 1100 are
        // needed.
        if (samples < startSample_ + length_) {
            logMessage(logERR, where,
                "Track %d: Requested length (%" PRIu64 " + %" PRIu64
                " samples) exceeds length of audio file \"%s\" (%" PRIu64 " samples at offset %" PRIu64 ").",
                trackNumber, startSample_, length_, name, samples, offset_);
            return 2;
        }
    } else if (samples * 4 < length_) {
        logMessage(logERR, where,
            "Track %d: Requested length (%" PRIu64 " bytes) exceeds length of file \"%s\" (%" PRIu64
            " bytes at offset %" PRIu64 ").",
            trackNumber, length_, name, samples * 4, offset_);
        return 2;
    }
    return 0;
}

void TrackData::print(std::ostream& out, const std::string& tocFolder) const
{
    const std::string shownName = tocNameFor(fileName_, tocFolder);
    // Has to be in the same unit as length_, because lengthText divides one by the other: samples
    // for sample-addressed pieces, otherwise bytes including sub-channel data.
    const uint64_t blockLength
        = sampleAddressed_ ? MsfTime::kSamplesPerBlock : blockSize(mode_, subChannelType_);
    const char* sub = subChannelName(subChannelType_);
    if (!sub)
        sub = "";
    switch (kind_) {
    case PIECE_ZERO:
        if (sampleAddressed_) {
            out << "SILENCE ";
            if (*sub)
                out << sub << ' ';
        } else {
            out << "ZERO " << (modeName(mode_) ? modeName(mode_) : "") << ' ';
            if (*sub)
                out << sub << ' ';
        }
        out << lengthText(length_, blockLength);
        return;
    case PIECE_FIFO:
        out << "FIFO \"" << escapeTocString(shownName) << "\" " << lengthText(length_, blockLength);
        // The byte count is added when the length is a whole number of blocks, since msf text no
        // longer shows it.
        if (blockLength > 0 && length_ % blockLength == 0)
            out << " // length in bytes: " << length_;
        return;
    case PIECE_SOURCE:
        // Made while it is written: no toc-file form.
        out << "// streamed from \"" << escapeTocString(fileName_) << "\", " << length_
            << (sampleAddressed_ ? " samples" : " bytes");
        return;
    case PIECE_FILE:
    case PIECE_STDIN:
        break;
    }
    // Standard input is stored under the name STDIN and must be written back as "-", the name
    // setName recognises.
    std::string name = "\"" + (kind_ == PIECE_STDIN ? std::string("-") : escapeTocString(shownName)) + "\"";
    if (sampleAddressed_) {
        out << "FILE " << name << ' ';
        if (swapSamples_)
            out << "SWAP ";
        if (offset_ > 0)
            out << '#' << offset_ << ' ';
        out << (startSample_ == 0 ? std::string("0") : lengthText(startSample_, blockLength)) << ' '
            << lengthText(length_, blockLength);
    } else {
        out << "DATAFILE " << name << ' ';
        if (offset_ > 0)
            out << '#' << offset_ << ' ';
        out << lengthText(length_, blockLength) << " // length in bytes: " << length_;
    }
}

// position follows the addressing of the track: TrackBlockReader::seekSample subtracts it from a
// sample or byte position to get the place inside the piece.
TrackDataChain::TrackDataChain(bool isData, uint64_t position, const TrackData& piece)
    : TrackData(piece)
    , position_(position)
    , isData_(isData)
{
}

TrackDataChain::TrackDataChain(bool isData, const TrackData& piece)
    : TrackDataChain(isData, 0, piece)
{
}

// Takes over the piece, its position and isData_ but no successor, so a copy has to be linked
// anew.
TrackDataChain::TrackDataChain(const TrackDataChain& other)
    : TrackData(other)
    , position_(other.position_)
    , isData_(other.isData_)
{
}
