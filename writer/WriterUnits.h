#pragma once
// The control's unit conversions: blocks and audio sectors to bytes, sectors to a time text.
#include "platform/win/wintypes.h"

#include <string>

namespace writer
{

constexpr LONG kUnitAudioFrames = 0; // 1/75 s sectors of 2352 bytes
constexpr LONG kUnitBlocks = 1; // data blocks of 2048 bytes

// ConvertToBytes: `amount` of `unit` in bytes, held to the range of a LONG (a layout of 2 GiB or
// more reads 2^31 - 1, never a negative number). Other units give 0.
LONG ConvertToBytes(LONG amount, LONG unit);
// FormatTime: "mm:ss" of 1/75 s sectors (seconds cut, minutes as many digits as they need).
std::string FormatTime(LONG sectors);

} // namespace writer
