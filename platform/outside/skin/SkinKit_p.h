#pragma once
// Inside the skin kit: where the calls are recorded, and what a window's skin is now.
#include "platform/outside/skin/SkinTesting.h"

namespace skin
{

struct SkinSection;

// The list a recorder collects calls into (null: none).
std::vector<skin_testing::SkinCall>*& callSink();
// The section whose colours a window takes now (null: the default colours).
const SkinSection* sectionOf(HWND hwnd);

} // namespace skin
