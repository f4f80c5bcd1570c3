#pragma once
// Windows metafiles (16-bit records) turned into enhanced-metafile records, so one player
// serves both kinds.
#include "platform/mfc/gdi/metafile/MapState.h"

#include <vector>

namespace metafile
{

// The enhanced metafile of Windows-metafile bits on a reference device, or an empty vector
// when the bits do not start with a Windows-metafile header whose size they hold.
//
// The picture description decides the frame: MM_ANISOTROPIC or MM_ISOTROPIC with positive
// extents give a frame of that size in hundredths of a millimetre, anything else the whole
// reference device. The frame is the metafile's viewport; its window is what the records set
// (until they set one, a unit is a reference pixel). Records that set the mapping mode or the
// viewport belong to the picture description and are left out. Records the translation does
// not know are left out; a broken record ends the picture.
std::vector<uint8_t> wmfToEmf(Bytes wmf, const RefDevice& ref, const METAFILEPICT* pict);

} // namespace metafile
