#pragma once
// The event loop of a test pumped until a condition holds.
#include <functional>

namespace gui_test
{

// Runs the event loop until done() holds or `ms` milliseconds have passed; false on time-out.
// Without a Qt application (tests of the core layer) the thread's messages are handled.
// The default time-out only bounds a failing test: a loaded 2-core machine running the whole
// suite in parallel takes many seconds for what takes milliseconds alone (threads decoding
// pictures under the sanitizers, child processes starting).
bool pumpUntil(const std::function<bool()>& done, int ms = 30000);

} // namespace gui_test
