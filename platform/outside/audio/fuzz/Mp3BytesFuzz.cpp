// Fuzz target: MPEG audio bytes through libmpg123 and the decoder around it.
#include "platform/outside/audio/fuzz/FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecode(data, size, audio::AudioFormat::Mp3, audio::kCdSampleRate);
    return 0;
}
