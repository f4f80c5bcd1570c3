#pragma once
// The control's queued events: kept in order and raised one at a time from a posted "drain"
// message, never from inside a call on the control. While a handler runs (a message box in it
// pumps messages) a drain raises nothing; the next drain is posted once the handler returned.
// A progress record waiting behind another of the same track replaces it.
#include "writer/events/WriterEvent.h"

#include <deque>
#include <functional>
#include <memory>

namespace writer
{

class EventQueue
{
public:
    // `postDrain` posts the drain message to the control's thread.
    explicit EventQueue(std::function<void()> postDrain);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void setSink(WriterEventSink* sink) { sink_ = sink; }
    void push(WriterEvent event);
    // The drain message: raises the first queued event, if any and if no handler is running.
    // The handler may destroy the queue; nothing of it is touched afterwards.
    void drain();
    bool empty() const { return events_.empty(); }
    bool handlerRunning() const { return running_; }

private:
    void post();

    std::function<void()> postDrain_;
    WriterEventSink* sink_ = nullptr;
    std::deque<WriterEvent> events_;
    bool running_ = false;
    bool posted_ = false;
    // Cleared when the queue goes.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace writer
