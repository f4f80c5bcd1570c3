#include "writer/write/AudioToc.h"

namespace writer
{

void buildAudioToc(const std::vector<PreparedTrack>& tracks, Toc& toc, std::vector<long>& trackBlocks)
{
    toc.setDiscType(Toc::CD_DA);
    trackBlocks.clear();
    for (const PreparedTrack& prepared : tracks) {
        ::Track track(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        track.appendPiece(TrackData(prepared.rawPath.c_str(), 0, 0, prepared.frames));
        toc.appendTrack(&track);
        trackBlocks.push_back(long(prepared.frames / kFramesPerSector));
    }
}

} // namespace writer
