#pragma once
// MPEG audio (layers I to III) through libmpg123: gapless, with the exact frame count from a
// full scan of the stream when it is opened.
#include "platform/outside/audio/ByteSource.h"
#include "platform/outside/audio/SampleSource.h"

#include <memory>

namespace audio
{

// Float samples as libmpg123 decodes them.
std::unique_ptr<SampleSource> openMp3Source(std::unique_ptr<ByteSource> bytes, AudioError* error);

} // namespace audio
