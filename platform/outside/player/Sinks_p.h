#pragma once
// Inside the player: the sinks makeAudioSink chooses from.
#include "platform/outside/player/AudioSink.h"

namespace player
{

constexpr int kSinkRate = 44100;

// A WAVE file (44.1 kHz, stereo, 16-bit) of everything played, created afresh on the first
// playback and completed after each one; null with `why` set when it cannot be made.
std::unique_ptr<AudioSink> makeFileSink(const std::string& path, std::string* why);
// The default sound output through Qt Multimedia; null when there is no output device.
std::unique_ptr<AudioSink> makeQtSink();

} // namespace player
