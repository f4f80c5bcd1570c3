#pragma once
// What the audio decoder tells about a file and about its failures.
#include "platform/win/FileVersion.h"

#include <cstdint>
#include <string>

namespace audio
{

enum class AudioFormat { Mp3, Wav };

enum class AudioFailure {
    None,
    Open, // the file cannot be opened, or is no regular file
    Format, // not an audio file the decoder takes (extension, header, encoding)
    NoAudio, // a valid file without a single sample
    Read, // reading the file failed
    Decode, // the stream is damaged, or the file changed since it was opened
    Output, // the resampler could not be set up
};

struct AudioError {
    AudioFailure kind = AudioFailure::None;
    std::string message;
    // What the person who chose the file is told, when the decoder knows more than that it
    // failed ("the file is an MP3"); empty otherwise.
    std::string hint;

    explicit operator bool() const { return kind != AudioFailure::None; }
};

// The source as stored in the file.
struct AudioSourceInfo {
    AudioFormat format = AudioFormat::Wav;
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0; // per sample in the file; 0 for MP3
    bool floatingPoint = false;
    uint32_t channelMask = 0; // speaker positions (WAVE_FORMAT_EXTENSIBLE order)
    uint64_t frames = 0; // exact count of sample frames
    // MP3: bytes that are no frames were skipped between frames (frames lost to damage), or
    // the stream ends before its last frame (a cut file); what is left is decoded.
    bool damagedFrames = false;
    bool cutShort = false;
};

// One version of a file: which file it is, its size, times and attributes; only a change of
// content (`platform::CompareFileVersions`) makes it another file for reading.
using FileStamp = platform::FileVersion;

// Sets `error` (when given) and returns false, for one-line failure returns.
inline bool failWith(AudioError* error, AudioFailure kind, std::string message)
{
    if (error) {
        error->kind = kind;
        error->message = std::move(message);
    }
    return false;
}

} // namespace audio
