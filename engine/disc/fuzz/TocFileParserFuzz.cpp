// Fuzz target: the toc-file parser. What it accepts must print as a toc file that reads
// back to the same text.
#include "engine/core/fuzz/QuietLog.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocFileParser.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    std::unique_ptr<Toc> toc(parseTocText(reinterpret_cast<const char*>(data), size, "/fuzz/t.toc"));
    if (!toc)
        return 0;
    std::ostringstream first;
    toc->print(first);
    const std::string text = first.str();
    std::unique_ptr<Toc> again(parseTocText(text.data(), text.size(), "/fuzz/t.toc"));
    if (!again)
        std::abort(); // the writer wrote what the reader refuses
    std::ostringstream second;
    again->print(second);
    if (second.str() != text)
        std::abort();
    return 0;
}
