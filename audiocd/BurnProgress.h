#pragma once
// Where the burn's progress bar stands: each track of the burn is an equal share of the bar, in
// whole percentages of the track written.
#include "platform/win/wintypes.h"

class CBurnProgress
{
public:
    // The tracks of the list (the share each one gets).
    void SetTrackCount(int count) { m_nTrackCount = count; }
    int TrackCount() const { return m_nTrackCount; }
    // A track of `size` starts.
    void StartTrack(LONG size) { m_nTrackSize = size; }
    // The bar position after `done` of track `track` (from 1); -1 before a track with a size
    // started or without tracks: the bar stays as it is.
    int Position(short track, LONG done) const;

private:
    int m_nTrackCount = 0;
    LONG m_nTrackSize = 0;
};
