#pragma once
// A look at the window's thread from its own event loop: `look` is called on every turn of the
// loop (a zero timer) until it says it saw what it waited for or the watcher goes. A command
// that keeps its thread's loop turning (long work on another thread) is seen while it runs; one
// that holds the thread is not.
#include <QObject>
#include <QTimer>

#include <functional>

namespace gui_test
{

class LoopWatcher
{
public:
    explicit LoopWatcher(std::function<bool()> look)
        : look_(std::move(look))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (look_())
                timer_.stop();
        });
        timer_.start(0);
    }
    LoopWatcher(const LoopWatcher&) = delete;
    LoopWatcher& operator=(const LoopWatcher&) = delete;

private:
    std::function<bool()> look_;
    QTimer timer_;
};

} // namespace gui_test
