#pragma once
// What a person is told of the drive's part in a failed job: the sense the drive answered the
// failing command with ("The drive reports: Medium Error, write error (3/0C/00)."), or that it
// did not answer in time.
#include "engine/core/CdrFailure.h"

#include <string>

// Empty when the failure holds neither.
std::string driveReport(const CdrFailure& failure);
