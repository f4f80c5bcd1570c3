/*
 * Turns the amount written of one track into a position on the whole burn's bar.
 */
#include "audiocd/BurnProgress.h"

int CBurnProgress::Position(short track, LONG done) const
{
    if (m_nTrackSize <= 0 || m_nTrackCount <= 0)
        return -1;
    // Multiplied first: 29 of 100 shows 29.
    const long long trackPercent = (long long)done * 100 / m_nTrackSize;
    // Track 2 of 4, half written, gives (50 + 100) / 4 = 37.
    return (int)((trackPercent + (long long)(track - 1) * 100) / m_nTrackCount);
}
