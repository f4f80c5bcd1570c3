/*
 * Burns a list of audio files through the writer control onto a simulated drive and waits for the
 * outcome. The event sink keeps the latest event and notes when a final one has come, while the
 * message pump lets posted events arrive on the calling thread. Each refused step leaves through
 * `fail`, which fills in the error text if the caller wants it. The clock, the drive and the sink
 * are declared before the control, so they are destroyed after it.
 */
#include "testing/burn/AudioDiscBurn.h"

#include "platform/win/Clock.h"
#include "platform/win/windows.h"
#include "testing/drive/SimAspi.h"
#include "writer/CdWriterControl.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace testing_support
{
namespace
{

struct LastEvent : writer::WriterEventSink {
    bool ended = false;
    writer::WriterEvent last;
    void raise(const writer::WriterEvent& event) override
    {
        using writer::WriterEventId;
        last = event;
        // Once set, `ended` stays set, even when a later event replaces `last`.
        ended = ended || event.id == WriterEventId::WriteComplete || event.id == WriterEventId::WriteCancelled
            || event.id == WriterEventId::WriteError;
    }
};

// The control's events come by messages posted to its window: the thread's queue is pumped
// here, whether or not the window layer pumps it from Qt's loop yet. At most a minute.
bool pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG msg;
        bool handled = false;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
            handled = true;
        }
        // Sleeps only when the queue was empty, so a burst of messages is handled without delay.
        if (!handled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

bool BurnAudioDisc(const std::string& image, const std::vector<std::string>& tracks, std::string* error)
{
    platform::FakeClock clock; // the engine's pauses pass at once
    SimAspi sim;
    sim.addDriveWithImage(image);
    LastEvent events;
    auto control = std::make_unique<writer::CdWriterControl>();
    control->setEventSink(&events);
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!control->SelectDrive(0))
        return fail("the simulated drive was not found");
    control->SetWriteMode(0);
    // Positions count from 1, so tracks[0] is inserted as track 1.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (!control->InsertTrack(tracks[i].c_str(), SHORT(i + 1)))
            return fail("the writer refused " + tracks[i]);
    if (!control->StartWrite())
        return fail("the write did not start");
    // Both conditions are needed: the final event may come while the control is still busy, and
    // the control must not be destroyed in that state.
    if (!pumpUntil([&] { return !control->busy() && events.ended; }))
        return fail("the write did not end");
    if (events.last.id != writer::WriterEventId::WriteComplete)
        return fail("the write ended with event " + std::to_string(int(events.last.id)));
    return true;
}

} // namespace testing_support
