// Raw zero sectors for gaps; completed by the sector encoder.
#include "engine/disc/Track.h"

void Track::encodeZeroSector(int, int32_t, uint8_t*)
{
}
