/*
 * Holds events until a posted drain message raises them, one for each message. posted_ keeps a
 * second drain from being posted while one is due, and running_ holds events back while a handler
 * pumps messages.
 */
#include "writer/events/EventQueue.h"

namespace writer
{

EventQueue::EventQueue(std::function<void()> postDrain)
    : postDrain_(std::move(postDrain))
{
}

EventQueue::~EventQueue()
{
    *alive_ = false;
}

void EventQueue::push(WriterEvent event)
{
    if (event.id == WriterEventId::WriteProgress && !events_.empty()
        && events_.back().id == WriterEventId::WriteProgress && events_.back().first == event.first) {
        events_.back() = std::move(event);
        return;
    }
    events_.push_back(std::move(event));
    if (!running_)
        post();
}

void EventQueue::post()
{
    if (posted_)
        return;
    posted_ = true;
    postDrain_();
}

void EventQueue::drain()
{
    posted_ = false;
    if (running_ || events_.empty())
        return; // re-posted when the running handler returns
    WriterEvent event = std::move(events_.front());
    events_.pop_front();
    running_ = true;
    if (sink_) {
        // This copy keeps the flag readable after a handler has destroyed the queue, when no
        // member may be touched.
        const std::shared_ptr<bool> alive = alive_;
        sink_->raise(event);
        if (!*alive)
            return;
    }
    running_ = false;
    if (!events_.empty())
        post();
}

} // namespace writer
