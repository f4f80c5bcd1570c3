#pragma once
// A recorded simulated disc as one file of 2048-byte blocks: the user data of every mode-1 or
// mode-2 form-1 block at its address x 2048, everything else (pre-gaps, audio, form-2 blocks,
// the space between sessions) as zeros. ISO 9660 readers find every session at its own
// address in it, as on the disc.
#include "platform/aspi/sim/ImageFile.h"

#include <string>

namespace aspi::sim
{

// Writes the file through a temporary one (a failure leaves no partial file in place of an
// earlier one); false with a reason when the disc holds no data track or a block or the file
// cannot be read or written.
bool exportFlat(const ImageFile& image, const std::string& path, std::string& error);

} // namespace aspi::sim
