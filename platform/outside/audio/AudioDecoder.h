#pragma once
// The audio decoder of the CD-writer control and the MP3 player: an MP3 or WAVE file as
// interleaved stereo 16-bit frames at a chosen rate.
//
// MP3 goes through libmpg123 (gapless, exact length), WAVE through our own reader. Mono is
// doubled, more channels are folded to stereo (StereoMix.h), other rates are converted with
// libsoxr. A 16-bit stereo WAVE file already at the output rate is passed through unchanged;
// other integer samples at the output rate keep their 16 most significant bits; everything
// that is mixed or resampled is rounded from floats; MP3 at the output rate comes straight as
// libmpg123's 16-bit samples. An MP3 with damaged frames decodes what is left (source() says
// so); read errors and files that change while they are read are failures, never silence.
#include "platform/outside/audio/AudioTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio
{

class ByteSource;
class SampleSource;
class StereoMix;
class Resampler;

constexpr int kCdSampleRate = 44100;

// The format a path names by its extension (".mp3", ".wav", any case); false for others.
bool audioFormatOfPath(const std::string& path, AudioFormat* format);

class AudioDecoder
{
public:
    // Opens a file by its extension; Open, Format, NoAudio or Read failures come back in
    // `error` with a null result. Opening an MP3 reads the whole file once (exact length).
    static std::unique_ptr<AudioDecoder> openFile(const std::string& path, int outputRate, AudioError* error);
    // Decodes bytes the caller keeps alive (tests, fuzzing).
    static std::unique_ptr<AudioDecoder> openBytes(
        const void* data, size_t size, AudioFormat format, int outputRate, AudioError* error);
    ~AudioDecoder();

    const AudioSourceInfo& source() const;
    int outputRate() const { return outputRate_; }
    // Exactly the number of frames read() delivers before its end: the source length at the
    // output rate, rounded to nearest.
    uint64_t outputFrames() const { return outputFrames_; }
    // The size of the file (or bytes) decoded.
    uint64_t sourceBytes() const { return sourceBytes_; }
    // True when the samples are passed through unchanged.
    bool passesThrough() const { return passThrough_; }
    // The file's stamp when it was opened (all zero for bytes).
    const FileStamp& openedStamp() const { return stamp_; }
    // Whether the file is still the one opened, through the open file (written over in place)
    // and by its path (replaced); false with the reason in `why`. True for bytes.
    bool sameFileAsOpened(std::string* why) const;

    // Up to `frames` stereo frames (left, right; native byte order): the number delivered,
    // 0 after the last one, -1 on failure (error() says why; later calls fail as well).
    int64_t read(int16_t* out, size_t frames);
    const AudioError& error() const { return error_; }

private:
    AudioDecoder() = default;
    static std::unique_ptr<AudioDecoder> open(
        std::unique_ptr<ByteSource> bytes, AudioFormat format, int outputRate, AudioError* error);
    int64_t readDirect(int16_t* out, size_t frames);
    int64_t readConverted(int16_t* out, size_t frames);
    bool refill();
    int64_t fail(const AudioError& error);

    std::unique_ptr<SampleSource> source_;
    const ByteSource* bytes_ = nullptr; // owned by source_
    std::string path_;
    FileStamp stamp_;
    std::unique_ptr<StereoMix> mix_;
    std::unique_ptr<Resampler> resampler_;
    int outputRate_ = 0;
    uint64_t outputFrames_ = 0;
    uint64_t delivered_ = 0;
    uint64_t sourceBytes_ = 0;
    bool direct_ = false; // 16-bit integer path: no mixing, no resampling
    bool passThrough_ = false;
    bool sourceEnded_ = false;
    AudioError error_;
    std::vector<int16_t> sourceInt_;
    std::vector<float> sourceFloat_;
    std::vector<float> stereo_;
    std::vector<float> pending_; // stereo output frames not yet handed out
    size_t pendingPos_ = 0;
};

} // namespace audio
