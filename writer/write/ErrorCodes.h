#pragma once
// The control's error codes (1000 to 1053, the second number of WriteError) for why a job
// failed.
#include "engine/core/CdrFailure.h"

namespace writer
{

constexpr long kErrorNoData = 1000;
constexpr long kErrorPastEnd = 1021;
constexpr long kErrorEraseFailed = 1036;

// The engine's own reasons first, then a time-out, the drive's sense, a command without status.
long writeErrorCode(const CdrFailure& failure);
// The code of a command's sense data.
long senseErrorCode(int key, int asc, int ascq);

} // namespace writer
