/*
 * Turns the progress records and text lines of a job into the parts of the dialogs that change.
 * The last track and the name of the disc part are remembered between reports, so a status line is
 * set when something new starts and a later progress text can be put behind the right part. Fields
 * left unset leave the dialog as it is.
 */
#include "videocd/jobs/JobProgress.h"

#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>

JobProgress::View JobProgress::progress(const CdrProgress& p, int operation)
{
    View view;
    if (p.status == 1 || p.status == 2 || p.status == 4) {
        // Records of the same track arrive repeatedly; only the first of them sets the prefix and,
        // for a read, the status line.
        if (p.track != lastTrack_) {
            lastTrack_ = p.track;
            const char* verb = p.status == 1 ? "Analizing" : p.status == 2 ? "Reading" : "Writing";
            char line[256];
            int n = std::snprintf(line, sizeof line, "%s track %d of %d track%s", verb, p.track,
                p.totalTracks, p.totalTracks > 1 ? "s" : "");
            if (p.status == 4)
                std::snprintf(line + n, sizeof line - (size_t)n, " (use buffer %3d%%).", p.bufferFill);
            else
                std::snprintf(line + n, sizeof line - (size_t)n, ".");
            progressPrefix_ = "Writing tracks,";
            if (p.status == 2)
                view.status = line;
        }
    } else if (p.status == 3 || p.status == 5) {
        // The drive writes the lead-in or lead-out for a while without moving the bars.
        const char* prefix = p.status == 3 ? "Writing LEAD-IN," : "Writing LEAD-OUT,";
        // The prefix doubles as a memory of the part already announced, so repeated records of one
        // lead-in set the status once.
        if (progressPrefix_ != prefix)
            view.status = p.status == 3 ? "Writing LEAD-IN..." : "Writing LEAD-OUT...";
        progressPrefix_ = prefix;
    } else if (p.status == 6) {
        view.stepBar = p.totalProgress / 10;
    }
    // The bars get a tenth of the record's value: 755 shows as 75.
    if (p.status >= 1 && p.status <= 6 && (operation == WRITE || operation == READ_CD)) {
        view.trackBar = p.trackProgress / 10;
        view.totalBar = p.totalProgress / 10;
    }
    return view;
}

JobProgress::View JobProgress::writeLine(const char* text) const
{
    View view;
    // A text of 35 characters or more gives an empty view, so the dialog keeps its former line.
    if (std::strlen(text) > 34)
        return view;
    std::string status = text;
    if (text[0] == 'T') {
        status += "...";
        view.trackBar = view.totalBar = 0;
    }
    view.status = status;
    return view;
}

JobProgress::View JobProgress::progressText(const char* text) const
{
    // The engine's text begins with "Wrote ".
    const char* rest = std::strlen(text) > 6 ? text + 6 : "";
    View view;
    // After "Writing tracks," the text "Wrote 12 of 30 MB" becomes "Writing tracks, 12 of 30 MB".
    view.status = progressPrefix_ + " " + rest;
    return view;
}
