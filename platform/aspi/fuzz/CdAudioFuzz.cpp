// Fuzz target: the "cdaudio" device's table of contents over a drive whose READ TOC answers
// are the input (platform/aspi/fuzz/ScriptedDrive.h). The table is read twice, as a player
// reads it at open and at every disc change. A table given is one the player can use: at
// least one track, every address within 31 bits.
#include "platform/aspi/AspiManager.h"
#include "platform/aspi/CdAudio.h"
#include "platform/aspi/fuzz/ScriptedDrive.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto drive = std::make_shared<aspi::ScriptedDrive>();
    static const auto cdAudio = aspi::cdAudioOverAspi([] {
        std::vector<aspi::Adapter> adapters(1);
        adapters[0].identifier = "fuzz";
        adapters[0].targets[{ 1, 0 }] = drive;
        return std::make_unique<aspi::Manager>(std::move(adapters));
    });
    drive->load(data, size);
    for (const char* device : { "", "0:1:0" }) {
        platform::CdAudioToc toc;
        if (cdAudio->ReadToc(device, &toc) != 0)
            continue;
        fuzzCheck(!toc.tracks.empty() && toc.leadOutLba <= 0x7FFFFFFF);
        for (const auto& track : toc.tracks)
            fuzzCheck(track.lba <= 0x7FFFFFFF);
    }
    return 0;
}
