#pragma once
// The audio disc of prepared tracks: one CD-DA track per raw file, back to back (only the first
// track has the standard 2-second pre-gap before it).
#include "engine/disc/Toc.h"
#include "writer/tracks/AudioPreparation.h"

#include <vector>

namespace writer
{

// Fills `toc` (a new one) and the blocks of each track.
void buildAudioToc(const std::vector<PreparedTrack>& tracks, Toc& toc, std::vector<long>& trackBlocks);

} // namespace writer
