// Fuzz target: what vcdxbuild writes, as the imager call reads it: every line of the input
// through the output and the error parser and the judgement of its texts, the items of a
// VideoCD XML, the progress.
#include "platform/outside/VcdxbuildOutput.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    outside::VcdxbuildOutputParser parser;
    outside::ImagerProgress progress(static_cast<int>(outside::VcdItems(text).size()));
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(from, end - from);
        if (auto event = parser.outputLine(line)) {
            if (event->type == outside::VcdxbuildEvent::Type::Progress)
                progress.update(*event);
            else
                outside::JudgeImagerText(event->kind, event->text);
        }
        if (auto event = parser.errorLine(line))
            outside::JudgeImagerText(event->kind, event->text);
        outside::UnknownVideoFormat(line);
        outside::DecodeXmlText(line);
        from = end + 1;
    }
    return 0;
}
