#pragma once
// The component configurations of the tests, in the shapes the programs give theirs.
#include "controls/ComponentConfig.h"

namespace controls_test
{

// Buttons whose templates declare them as plain push buttons.
inline const controls::IconButtonConfig kStyleReadingButtons { true, false, false };

// Progress bars: the owner's caption word before the number, a word of the program's own
// ("Burning"), the number alone.
inline const controls::ProgressConfig kWordProgress {};
inline const controls::ProgressConfig kBurningProgress { false, "Burning", true };
inline const controls::ProgressConfig kNumberProgress { true, nullptr, true };

// The About and please-wait boxes of the test resource script.
inline const controls::AboutConfig kAbout { 100, 1060, 1065, 1063, 1062, "Kavora Pluvane Tessaly " };
inline const controls::PleaseWaitConfig kPleaseWait { 154, 1058 };

} // namespace controls_test
