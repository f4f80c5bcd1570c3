#pragma once
// A recorded simulated disc as a CUE sheet and a BIN file of raw 2352-byte sectors (audio
// as recorded, data sectors whole). The BIN starts at the program area's first block: track
// 1's index 1, or its index 0 when its pre-gap reaches into the program area (a hidden
// track); pre-gaps of later tracks are in it. Later sessions follow in the same BIN without
// the space between sessions, marked "REM SESSION n"; their times in the sheet are BIN
// positions. The first session's CD-TEXT (its first language block) gives TITLE, PERFORMER
// and SONGWRITER lines, their bytes as the disc holds them (ISO 8859-1, as cue sheets are read).
#include "platform/aspi/sim/ImageFile.h"

#include <string>

namespace aspi::sim
{

// Writes both files (through temporary files, so a failure leaves no partial file in
// place of an earlier one); false with a reason when the disc has no track, a CD-TEXT text
// cannot be written in a sheet (a double quote, a line break) or a file cannot be written.
bool exportCueBin(
    const ImageFile& image, const std::string& cuePath, const std::string& binPath, std::string& error);

} // namespace aspi::sim
