#pragma once
// The longest time a window's thread takes to answer a message sent to one of its windows from
// another thread (every 2 ms, while the watch lives): how long that thread leaves its windows
// without an answer during the work the watch spans.
#include "platform/win/windows.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace bench_support
{

class AnswerWatch
{
public:
    explicit AnswerWatch(HWND window)
        : thread_([this, window] {
            while (!stop_.load()) {
                const auto sent = std::chrono::steady_clock::now();
                ::SendMessage(window, WM_NULL, 0, 0);
                const double ms
                    = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                          .count();
                longest_.store(std::max(longest_.load(), ms));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ended_.store(true);
        })
    {
    }
    ~AnswerWatch()
    {
        stop_.store(true);
        // Its last message is answered by this thread.
        while (!ended_.load())
            QApplication::processEvents();
        thread_.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    double longestMs() const { return longest_.load(); }

private:
    std::atomic<bool> stop_ { false };
    std::atomic<bool> ended_ { false };
    std::atomic<double> longest_ { 0 };
    std::thread thread_;
};

} // namespace bench_support
