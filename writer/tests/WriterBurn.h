#pragma once
// A writer control over one simulated recorder, with the events it raises recorded and the
// control's thread pumped until a test's condition holds.
#include "platform/aspi/sim/FlatExport.h"
#include "platform/win/Clock.h"
#include "platform/win/windows.h"
#include "testing/drive/SimAspi.h"
#include "testing/gui/Pump.h"
#include "writer/CdWriterControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace writer_test
{

inline aspi::sim::DriveOptions driveOption(const std::string& key, const std::string& value)
{
    aspi::sim::DriveOptions o;
    std::string error;
    EXPECT_TRUE(o.set(key, value, error)) << error;
    return o;
}

// Event numbers, for the tables of expected orders.
constexpr int kClosingDisc = 1, kClosingSession = 2, kErase = 4, kCancelled = 5, kComplete = 6,
              kPreparing = 7, kTrackStart = 9, kError = 11, kClosingTrack = 12, kFileError = 23;

// The events as raised, and a hook run inside each handler.
struct RecordingSink : writer::WriterEventSink {
    std::vector<writer::WriterEvent> events;
    std::function<void(const writer::WriterEvent&)> handler;

    void raise(const writer::WriterEvent& event) override
    {
        events.push_back(event);
        if (handler)
            handler(event);
    }
};

// Handles the thread's messages until `done` holds (at most 60 s of real time).
inline bool pumpUntil(const std::function<bool()>& done)
{
    return gui_test::pumpUntil(done, 60000);
}

// The last event is one that ends an operation.
inline bool ended(const std::vector<writer::WriterEvent>& events)
{
    using writer::WriterEventId;
    if (events.empty())
        return false;
    const WriterEventId id = events.back().id;
    return id == WriterEventId::WriteComplete || id == WriterEventId::WriteCancelled
        || id == WriterEventId::WriteError || id == WriterEventId::EraseComplete;
}

struct WriterBurn {
    platform::FakeClock clock; // the engine's pauses pass at once
    testing_support::SimAspi sim;
    std::unique_ptr<writer::CdWriterControl> control;
    RecordingSink sink;

    explicit WriterBurn(const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {})
    {
        sim.addDrive(media, options);
        control = std::make_unique<writer::CdWriterControl>();
        control->setEventSink(&sink);
        EXPECT_EQ(control->SelectDrive(0), TRUE);
    }

    aspi::sim::SimDevice& drive() { return sim.drive(0); }

    // Waits for the end of the running operation and the events still queued.
    bool waitEnd()
    {
        return pumpUntil([this] { return !control->busy() && ended(sink.events); });
    }

    // The disc's user data, each data block at its address.
    std::string exportFlat(const testing_support::TempDir& dir)
    {
        std::string error;
        const std::string flat = dir.file("flat.iso");
        EXPECT_TRUE(aspi::sim::exportFlat(drive().image(), flat, error)) << error;
        return flat;
    }
};

// The events' numbers, for comparing orders.
inline std::vector<int> ids(const std::vector<writer::WriterEvent>& events)
{
    std::vector<int> out;
    for (const writer::WriterEvent& e : events)
        out.push_back(int(e.id));
    return out;
}

// The same without the progress records, whose number depends on the drive's pace.
inline std::vector<int> withoutProgress(const std::vector<writer::WriterEvent>& events)
{
    std::vector<int> out;
    for (int id : ids(events))
        if (id != int(writer::WriterEventId::WriteProgress))
            out.push_back(id);
    return out;
}

} // namespace writer_test
