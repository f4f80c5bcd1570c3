#pragma once
// The simulated drives compute what a drive computes itself with the CD codec
// (platform/cdcodec/), under their own namespace.
#include "platform/cdcodec/Codec.h"

namespace aspi::sim
{
using namespace cdcodec;
} // namespace aspi::sim
