#pragma once
// Why a job failed, for the window to read once the job's logFINISHED arrived: the drive
// command whose failure ended the write, blank or set-up, the engine's own reasons, and the
// track data that could not be read. The engine clears it at the start of every job.
//
// A reader that turns it into one reason should take the engine's facts first (aborted, then
// tocRefused, capacityExceeded and notAppendable, then the source), then a timed-out command,
// then the command's sense, then a command without a status.
#include <string>

// Why a piece of track data could not be read.
enum CdrSourceFailure {
    SOURCE_OK = 0,
    SOURCE_OPEN = 1, // the file or pipe could not be opened, or its start not reached
    SOURCE_READ = 2, // a read failed (a streamed source reported an error)
    SOURCE_SHORT = 3, // the data ended before the length the toc gives it
};

struct CdrFailure {
    // The command that failed the operation: the last one that failed in the step that failed.
    bool command = false;
    int opcode = 0;
    bool sense = false; // the drive answered CHECK CONDITION with sense data
    int senseKey = 0;
    int asc = 0;
    int ascq = 0;
    bool noStatus = false; // it failed on the way to the drive: no status from the drive
    bool timedOut = false; // it timed out, or the engine's wait for the drive passed its limit

    bool aborted = false; // the job was asked to stop
    bool capacityExceeded = false; // the toc is longer than the space left on the disc
    bool notAppendable = false; // the disc is written and closed
    bool tocRefused = false; // the toc could not be read or failed its check: no drive was touched

    CdrSourceFailure source = SOURCE_OK;
    int sourceKind = -1; // TrackData::Kind of the piece that failed
    std::string sourceName; // its file name, or the name of its BlockSource

    void clear() { *this = CdrFailure(); }
};
