/*
 * Builds one sentence from a failed command, preferring sense data to a timeout; a code pair
 * without its own text falls back to the text for the same asc with qualifier 0.
 */
#include "engine/scsi/DriveReport.h"

#include "engine/scsi/scsiSense.h"

#include <cstdio>

std::string driveReport(const CdrFailure& f)
{
    if (f.command && f.sense) {
        const char* what = scsiSense::senseCodeText(0, f.asc, f.ascq);
        if (!what)
            what = scsiSense::senseCodeText(0, f.asc, 0);
        char line[256];
        std::snprintf(line, sizeof line, "The drive reports: %s, %s (%X/%02X/%02X).",
            scsiSense::senseKeyName(f.senseKey), what ? what : "no description", f.senseKey, f.asc, f.ascq);
        return line;
    }
    if (f.command && f.timedOut)
        return "The drive did not answer in time.";
    return {};
}
