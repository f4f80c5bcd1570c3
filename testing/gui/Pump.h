#pragma once
// The event loop of a test pumped until a condition holds.
#include <functional>

namespace gui_test
{

// Runs the event loop until done() holds or `ms` milliseconds have passed; false on time-out.
// Without a Qt application (tests of the core layer) the thread's messages are handled.
bool pumpUntil(const std::function<bool()>& done, int ms = 2000);

} // namespace gui_test
