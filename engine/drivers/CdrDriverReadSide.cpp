// Read-side operations of the driver base whose bodies belong to engine/read/ (the disc toc
// and CD-TEXT, track analysis, reading a disc into an image). Until each one is written
// there, it fails here with a message; the read side removes the function from this file
// when it defines it.
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"

namespace
{

const char* const kNotAvailable = "Reading discs is not available in this build.";

} // namespace

CdTocEntry* CdrDriverRead::getToc(int, int*)
{
    logMessage(logERR, "CdrDriverRead::getToc", "%s", kNotAvailable);
    return nullptr;
}

unsigned char* CdrDriverRead::readCdTextPacks(long*)
{
    logMessage(logERR, "CdrDriverRead::readCdTextPacks", "%s", kNotAvailable);
    return nullptr;
}

TrackData::Mode CdrDriverRead::getTrackMode(int, long)
{
    logMessage(logERR, "CdrDriverRead::getTrackMode", "%s", kNotAvailable);
    return TrackData::MODE0;
}

long CdrDriverRead::findIndex(int, int, long, long)
{
    logMessage(logERR, "CdrDriverRead::findIndex", "%s", kNotAvailable);
    return 0;
}

int CdrDriverRead::analyzeDataTrack(TrackData::Mode, int, long, long, long*)
{
    logMessage(logERR, "CdrDriverRead::analyzeDataTrack", "%s", kNotAvailable);
    return 1;
}

int CdrDriverRead::readDataTrack(ReadProgressRange*, int, long, long, TrackReadInfo*)
{
    logMessage(logERR, "CdrDriverRead::readDataTrack", "%s", kNotAvailable);
    return 1;
}

int CdrDriverRead::readAudioRangeStream(ReadProgressRange*, int, long, long, int, int, TrackReadInfo*)
{
    logMessage(logERR, "CdrDriverRead::readAudioRangeStream", "%s", kNotAvailable);
    return 1;
}

Toc* CdrDriverRead::readDiskToc(int, const char*)
{
    logMessage(logERR, "CdrDriverRead::readDiskToc", "%s", kNotAvailable);
    return nullptr;
}

Toc* CdrDriverRead::readDisk(int, const char*)
{
    logMessage(logERR, "CdrDriverRead::readDisk", "%s", kNotAvailable);
    return nullptr;
}
