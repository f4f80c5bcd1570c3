// Fuzz target: WAVE headers and data, decoded at the CD rate and at another rate.
#include "platform/outside/audio/fuzz/FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecode(data, size, audio::AudioFormat::Wav, audio::kCdSampleRate);
    fuzzDecode(data, size, audio::AudioFormat::Wav, 48000);
    return 0;
}
