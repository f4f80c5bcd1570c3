#pragma once
// What the reports of a read, write or erase job show in the progress dialogs: the status
// line and the bars, from the track the job is on and the part of the disc it writes.
#include <optional>
#include <string>

struct CdrProgress;

class JobProgress
{
public:
    // What a report changes; a part left unset stays as it is.
    struct View {
        std::optional<std::string> status; // the write dialog's status line
        std::optional<int> trackBar, totalBar; // the write dialog's bars
        std::optional<int> stepBar; // the step dialog's bar
    };

    // A read or write starts: no part of the disc named yet.
    void start() { progressPrefix_.clear(); }
    // The next progress line names its track whatever track came before.
    void newTrackCount() { lastTrack_ = -1; }

    // A progress record of a job running `operation`.
    View progress(const CdrProgress& p, int operation);
    // An information line of a write.
    View writeLine(const char* text) const;
    // A progress text of a write ("Wrote 12 of 30 MB").
    View progressText(const char* text) const;

    // "Writing LEAD-IN,", "Writing tracks," or "Writing LEAD-OUT,", or empty.
    const std::string& progressPrefix() const { return progressPrefix_; }
    int lastTrack() const { return lastTrack_; }

private:
    int lastTrack_ = -1;
    std::string progressPrefix_;
};
