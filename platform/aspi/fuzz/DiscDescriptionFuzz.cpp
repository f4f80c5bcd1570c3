// Fuzz target: the description of a simulated disc kept in its image file. What parses must
// serialize to a text that parses to the same description.
#include "platform/aspi/sim/Disc.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    aspi::sim::Disc disc;
    std::string error;
    if (!aspi::sim::Disc::parse(std::string(reinterpret_cast<const char*>(data), size), disc, error))
        return 0;
    // What a drive asks of the description.
    disc.status();
    disc.appendable();
    disc.nextLeadIn();
    disc.nextProgramStart();
    disc.lastReadable();
    disc.trackAt(0);
    const std::string text = disc.serialize();
    aspi::sim::Disc again;
    if (!aspi::sim::Disc::parse(text, again, error) || again.serialize() != text)
        std::abort();
    return 0;
}
