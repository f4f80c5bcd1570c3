// The control's event queue: order, merged progress, and no delivery while a handler runs.
#include "writer/events/EventQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace writer;

namespace
{

struct Sink : WriterEventSink {
    std::vector<WriterEvent> events;
    std::function<void(const WriterEvent&)> handler;
    void raise(const WriterEvent& e) override
    {
        events.push_back(e);
        if (handler)
            handler(e);
    }
};

} // namespace

TEST(EventQueue, EventsAreRaisedInOrderOneADrainWithProgressMerged)
{
    int posts = 0;
    EventQueue queue([&] { ++posts; });
    Sink sink;
    queue.setSink(&sink);
    queue.push({ WriterEventId::WritePreparing });
    queue.push({ WriterEventId::TrackWriteStart, 1, 300 });
    queue.push({ WriterEventId::WriteProgress, 1, 10, 50 });
    queue.push({ WriterEventId::WriteProgress, 1, 20, 60 });
    queue.push({ WriterEventId::WriteProgress, 2, 5, 70 }); // another track: kept
    EXPECT_TRUE(sink.events.empty()); // only a drain raises
    EXPECT_EQ(posts, 1); // one drain waiting at a time
    while (!queue.empty())
        queue.drain();
    const std::vector<WriterEvent> expected
        = { { WriterEventId::WritePreparing }, { WriterEventId::TrackWriteStart, 1, 300 },
              { WriterEventId::WriteProgress, 1, 20, 60 }, { WriterEventId::WriteProgress, 2, 5, 70 } };
    EXPECT_EQ(sink.events, expected);
}

TEST(EventQueue, ADrainInsideAHandlerRaisesNothingAndTheNextFollowsItsReturn)
{
    int posts = 0;
    EventQueue queue([&] { ++posts; });
    Sink sink;
    queue.setSink(&sink);
    sink.handler = [&](const WriterEvent& e) {
        if (e.id == WriterEventId::WriteError) {
            // A message box pumps messages: the drain posted meanwhile raises nothing.
            queue.push({ WriterEventId::WriteProgress });
            queue.drain();
            EXPECT_EQ(sink.events.size(), 1u);
            EXPECT_TRUE(queue.handlerRunning());
        }
    };
    queue.push({ WriterEventId::WriteError, 0, 1005 });
    queue.push({ WriterEventId::WriteCancelled });
    const int before = posts;
    queue.drain();
    EXPECT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(posts, before + 1); // re-posted once the handler returned
    queue.drain();
    queue.drain();
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[1].id, WriterEventId::WriteCancelled);
    EXPECT_TRUE(queue.empty());
}
