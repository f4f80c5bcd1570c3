#pragma once
// The frames of an MPEG audio stream as they lie in a file. A frame is taken where its header
// is followed by another header of the same stream (or by the end of the file, or by a tag),
// so bytes that are no frames are skipped and counted, and a header that junk happens to hold
// is not mistaken for one. The first frame's Xing or Info tag (frame count, stream bytes and
// the LAME encoder's delay and padding) is read and that frame is not handed out as audio.
#include "platform/outside/audio/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio
{

struct Mp3Header {
    int layer = 0; // 1 to 3
    bool lowSampling = false; // MPEG-2 or MPEG-2.5
    int sampleRate = 0;
    int channels = 0;
    bool crc = false;
    int bytes = 0; // the whole frame, header included
    int samples = 0; // per channel
    uint32_t stream = 0; // what stays the same through a stream: version, layer, rate, mono or not
};

// A frame header at `p` (4 bytes); false for anything else, free-format frames included.
bool parseMp3Header(const uint8_t* p, Mp3Header* header);

// What the encoder wrote in the first frame.
struct Mp3InfoTag {
    bool present = false;
    uint64_t frames = 0; // audio frames after the tag's own; 0 unknown
    uint64_t bytes = 0; // the stream's bytes from the tag's frame on; 0 unknown
    bool lame = false; // delay and padding are known
    int delay = 0; // encoder delay, samples
    int padding = 0; // encoder padding at the end, samples
};

class Mp3FrameReader
{
public:
    explicit Mp3FrameReader(ByteSource& bytes);

    // The next audio frame: its bytes stay valid until the next call. A frame cut short by the
    // end of the file comes out at its full size, completed with zeros. False at the end and
    // on a read error.
    bool next(const uint8_t** data, size_t* size);
    bool readFailed() const { return readFailed_; }

    // After the first frame: the stream's format and its tag.
    const Mp3Header& format() const { return format_; }
    const Mp3InfoTag& tag() const { return tag_; }

    uint64_t frames() const { return frames_; } // audio frames handed out
    uint64_t junkBytes() const { return junk_; } // bytes skipped between frames
    bool cutShort() const { return cut_; } // the last frame was cut by the end of the file
    // Bytes from the first frame (the tag's, when there is one) to the end of the last one.
    uint64_t streamBytes() const { return lastEnd_ - firstStart_; }

private:
    // At least `count` bytes from the cursor, or all that is left; false on a read error.
    bool fill(size_t count);
    size_t available() const { return end_ - cursor_; }
    void readTag(const uint8_t* frame, const Mp3Header& header);
    bool tagFollows(const uint8_t* p, size_t left) const;

    ByteSource& bytes_;
    std::vector<uint8_t> buffer_;
    size_t cursor_ = 0, end_ = 0; // valid bytes of buffer_
    uint64_t base_ = 0; // the file offset of buffer_[0]
    bool atEnd_ = false;
    bool readFailed_ = false;
    bool started_ = false;
    Mp3Header format_;
    Mp3InfoTag tag_;
    uint64_t frames_ = 0;
    uint64_t junk_ = 0;
    uint64_t pendingJunk_ = 0; // skipped since the last frame: junk only if a frame follows
    bool cut_ = false;
    uint64_t firstStart_ = 0, lastEnd_ = 0;
    std::vector<uint8_t> completed_; // a cut frame with its zeros
};

} // namespace audio
