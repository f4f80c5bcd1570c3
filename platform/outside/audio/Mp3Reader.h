#pragma once
// MPEG audio (layers I to III) through libmpg123: the frames found by a full scan of the file
// when it is opened (Mp3Frames.h: junk between them skipped, a cut last frame completed), the
// encoder's delay and padding cut as libmpg123's gapless mode cuts them, so the length is
// exact before the first sample.
#include "platform/outside/audio/ByteSource.h"
#include "platform/outside/audio/SampleSource.h"

#include <memory>

namespace audio
{

// Float samples as libmpg123 decodes them, or its own 16-bit samples after useInt16().
std::unique_ptr<SampleSource> openMp3Source(std::unique_ptr<ByteSource> bytes, AudioError* error);

} // namespace audio
