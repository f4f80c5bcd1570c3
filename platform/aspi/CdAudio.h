#pragma once
// The MCI "cdaudio" device over the ASPI layer's drives: the table of contents comes from
// READ TOC, so a program that reads CDs through MCI sees the drives CDSUITE_ASPI names (the
// simulated ones included) like the programs that use ASPI.
#include "platform/aspi/AspiManager.h"
#include "platform/win/Mci.h"

#include <functional>
#include <memory>

namespace aspi
{

// Drives are named "bus:target:lun"; "" is the first CD drive. `makeManager` gives the layer's
// drives for each request, and they are let go after it (a simulated drive's image is not
// held between requests).
std::shared_ptr<platform::CdAudioProvider> cdAudioOverAspi(
    std::function<std::unique_ptr<Manager>()> makeManager);

// When CDSUITE_ASPI is set, puts its drives behind the "cdaudio" device; true when it did.
bool useAspiDrivesForCdAudio();

} // namespace aspi
