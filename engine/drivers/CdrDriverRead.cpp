/*
 * Stores the read settings and supplies fallback bodies for read operations, which report failure
 * through their return value. Nearly all of these log an error first; getTrackIndex fails
 * silently. The constructor sets up an empty table of sub-channel records, and the destructor
 * frees them together with the paranoia state.
 */
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/encode/SubChannel.h"

namespace
{

const char* const kShouldNotComeHere = "Program Error: Shouldn't come here!";

} // namespace

// The base constructor runs first, so the transfer limit is already final when it is divided. One
// record stands for 2352 + 96 = 2448 bytes; a limit of 65536 bytes would give 26 slots. The slots
// start out null.
CdrDriverRead::CdrDriverRead(ScsiDevice* device, int options)
    : CdrDriverBase(device, options)
    , scanRecordCount_(maxTransferLength_ / 2448)
{
    scanRecords_.assign(size_t(scanRecordCount_), nullptr);
}

// The table owns its records, and deleting a null slot does nothing. The paranoia state is
// released only if both the state and its release function are set.
CdrDriverRead::~CdrDriverRead()
{
    for (SubChannel* record : scanRecords_)
        delete record;
    if (paranoia_ && paranoiaRelease_)
        paranoiaRelease_(paranoia_);
}

bool CdrDriverRead::setZeroFirstPregap(bool on)
{
    zeroFirstPregap_ = on;
    return zeroFirstPregap_;
}

bool CdrDriverRead::zeroFirstPregap() const
{
    return zeroFirstPregap_;
}

bool CdrDriverRead::setFastToc(bool on)
{
    fastToc_ = on;
    return fastToc_;
}

bool CdrDriverRead::fastToc() const
{
    return fastToc_;
}

bool CdrDriverRead::setRawDataRead(bool on)
{
    rawDataRead_ = on;
    return rawDataRead_;
}

bool CdrDriverRead::rawDataRead() const
{
    return rawDataRead_;
}

void CdrDriverRead::setSubChanReadMode(TrackData::SubChannelMode kind)
{
    subChanReadMode_ = kind;
}

TrackData::SubChannelMode CdrDriverRead::subChanReadMode() const
{
    return subChanReadMode_;
}

bool CdrDriverRead::setSourceTao(bool on)
{
    sourceTao_ = on;
    return sourceTao_;
}

bool CdrDriverRead::sourceTao() const
{
    return sourceTao_;
}

// Values outside 0 to 99 are ignored without a message, and the previous setting stays.
void CdrDriverRead::setTaoLinkBlocks(int n)
{
    if (n >= 0 && n < 100)
        taoLinkBlocks_ = n;
}

int CdrDriverRead::taoLinkBlocks() const
{
    return taoLinkBlocks_;
}

// Callers have to expect null, and the length argument is not written.
CdRawTocEntry* CdrDriverRead::getRawToc(int, int*)
{
    logMessage(logERR, "CdrDriverRead::getRawToc", "%s", kShouldNotComeHere);
    return nullptr;
}

unsigned long CdrDriverRead::getReadCapabilities(const CdTocEntry*, int)
{
    logMessage(logERR, "CdrDriverRead::getReadCapabilities", "%s", kShouldNotComeHere);
    return 0;
}

int CdrDriverRead::analyzeTrack(
    TrackData::Mode, int, long, long, MsfTime*, int*, long*, char*, unsigned char*)
{
    logMessage(logERR, "CdrDriverRead::analyzeTrack", "%s", kShouldNotComeHere);
    return 1;
}

// Fails without logging and leaves the output arguments untouched.
int CdrDriverRead::getTrackIndex(long, int*, int*, unsigned char*)
{
    return 1;
}

int CdrDriverRead::readSubChannels(TrackData::SubChannelMode, long, long, SubChannel***, unsigned char*)
{
    logMessage(logERR, "CdrDriverRead::readSubChannels", "%s", kShouldNotComeHere);
    return 1;
}

long CdrDriverRead::readTrackData(TrackData::Mode, TrackData::SubChannelMode, long, long, unsigned char*)
{
    logMessage(logERR, "CdrDriverRead::readTrackData", "%s", kShouldNotComeHere);
    return 1;
}

int CdrDriverRead::readAudioRange(ReadProgressRange*, int, long, long, int, int, TrackReadInfo*)
{
    logMessage(logERR, "CdrDriverRead::readAudioRange", "%s", kShouldNotComeHere);
    return 1;
}

int CdrDriverRead::readCatalog(Toc*, long, long)
{
    logMessage(logERR, "CdrDriverRead::readCatalog", "%s", kShouldNotComeHere);
    return 1;
}

int CdrDriverRead::readIsrc(int, char*)
{
    logMessage(logERR, "CdrDriverRead::readIsrc", "%s", kShouldNotComeHere);
    return 1;
}
