#pragma once
// The main dialog with every writer event it handles recorded before its own handler runs, and
// a hook run after each, as a user acting in between.
#include "audiocd/CantrelDlg.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/win/wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace cantrel_test
{

class CRecordingDlg : public CCantrelDlg
{
public:
    std::vector<std::string> events;
    std::vector<int> positions; // the bar after each WriteProgress
    // Runs after each recorded event's own handler, as a user acting in between.
    std::function<void(const std::string&)> hook;

    void RecTrackStart(short track, LONG size)
    {
        events.push_back("TrackWriteStart " + std::to_string(track));
        OnTrackWriteStart(track, size);
        after();
    }
    void RecProgress(short track, LONG done, short buffer)
    {
        if (events.empty() || events.back() != "WriteProgress")
            events.push_back("WriteProgress");
        OnWriteProgress(track, done, buffer);
        positions.push_back(Progress().GetPos());
        after();
    }
    void RecClosingTrack(short track)
    {
        events.push_back("ClosingTrack " + std::to_string(track));
        OnClosingTrack(track);
        after();
    }
    void RecComplete()
    {
        events.push_back("WriteComplete");
        OnWriteComplete();
        after();
    }
    void RecCancelled()
    {
        events.push_back("WriteCancelled");
        OnWriteCancelled();
        after();
    }
    void RecError(LONG unused, LONG code)
    {
        events.push_back("WriteError " + std::to_string(code));
        OnWriteError(unused, code);
        after();
    }
    void RecFileError(LONG kind, LPCTSTR file)
    {
        events.push_back("FileError " + std::to_string(kind));
        OnFileError(kind, file);
        after();
    }
    void after()
    {
        if (hook)
            hook(events.back());
    }
    bool ended() const
    {
        return !events.empty()
            && (events.back() == "WriteComplete" || events.back() == "WriteCancelled"
                || events.back().rfind("WriteError", 0) == 0);
    }

    DECLARE_EVENTSINK_MAP()
};

} // namespace cantrel_test
