/*
 * Each recorder installs its own list as the kit's call sink and puts the earlier one back when it
 * ends, so nested recorders must end in reverse order.
 */
#include "platform/outside/skin/SkinTesting.h"

#include "platform/outside/skin/SkinKit_p.h"

namespace skin_testing
{

SkinCallRecorder::SkinCallRecorder()
    : previous_(skin::callSink())
{
    skin::callSink() = &calls_;
}

SkinCallRecorder::~SkinCallRecorder()
{
    skin::callSink() = previous_;
}

std::vector<std::string> SkinCallRecorder::functions() const
{
    std::vector<std::string> names;
    for (const SkinCall& c : calls_)
        names.push_back(c.function);
    return names;
}

bool isSkinned(HWND hwnd)
{
    return skin::sectionOf(hwnd) != nullptr;
}

} // namespace skin_testing
