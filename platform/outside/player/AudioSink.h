#pragma once
// Where the MP3 player's sound goes: interleaved stereo 16-bit frames at the sink's rate.
//
// A playback is begin() on the GUI thread, write() and drain() on the player's thread, and
// end() on the GUI thread once that thread has stopped; cancel() (any thread) makes a
// waiting write() or drain() return false at once.
//
// The sink is chosen by the environment setting CDSUITE_AUDIO (makeAudioSink):
//   unset or ""     the sound output (Qt Multimedia); with no output device the player
//                   plays silently and says so once on standard error
//   "null"          silence, paced by the platform clock (GetTickCount)
//   "file:<path>"   a WAVE file of everything played, paced like the null sink
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace player
{

class AudioSink
{
public:
    virtual ~AudioSink() = default;
    // The frame rate the sink plays.
    virtual int rate() const = 0;
    // Starts a playback; false when the output cannot play (the caller then falls back).
    virtual bool begin() = 0;
    // Hands frames over, waiting while the output is full: this paces the playback.
    virtual bool write(const int16_t* frames, size_t count) = 0;
    // Waits until everything written has been heard.
    virtual bool drain() = 0;
    virtual void cancel() = 0;
    virtual void end() = 0;
};

// The sink a setting names; `notice` gets the line to show on standard error when the
// setting cannot be followed (a silent null sink is returned then).
std::unique_ptr<AudioSink> makeAudioSink(const char* setting, std::string* notice);
// The silent sink, paced by the platform clock.
std::unique_ptr<AudioSink> makeNullSink();

} // namespace player
