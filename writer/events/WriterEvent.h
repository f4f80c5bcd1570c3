#pragma once
// One event of the control as the burners' sink maps know it: its number and arguments.
#include <string>

namespace writer
{

enum class WriterEventId : int {
    ClosingDisc = 1,
    ClosingSession = 2,
    EraseComplete = 4,
    WriteCancelled = 5,
    WriteComplete = 6,
    WritePreparing = 7,
    TrackWriteStart = 9, // track, size in blocks
    WriteProgress = 10, // track, done in blocks, buffer fill in per cent
    WriteError = 11, // 0, code
    ClosingTrack = 12, // track
    FileError = 23, // kind, file
};

struct WriterEvent {
    WriterEvent() = default;
    WriterEvent(WriterEventId theId, long theFirst = 0, long theSecond = 0, long theThird = 0,
        std::string theFile = {}, std::string theReason = {})
        : id(theId)
        , first(theFirst)
        , second(theSecond)
        , third(theThird)
        , file(std::move(theFile))
        , reason(std::move(theReason))
    {
    }

    WriterEventId id = WriterEventId::WritePreparing;
    long first = 0; // track, or the FileError kind
    long second = 0; // size, done, or the WriteError code
    long third = 0; // buffer fill
    std::string file;
    // What the control can say of the failure beyond the event's numbers (FileError, WriteError):
    // "<file> changed after it was added; add it again", the drive's report. Not an argument of
    // the event: the hosting wrapper keeps it for the handler to ask.
    std::string reason;

    bool operator==(const WriterEvent&) const = default;
};

// Where the control raises its queued events, one at a time on the control's thread.
class WriterEventSink
{
public:
    virtual ~WriterEventSink() = default;
    virtual void raise(const WriterEvent& event) = 0;
};

} // namespace writer
