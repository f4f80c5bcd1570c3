#pragma once
// A Plextor reader that takes track starts, pre-gaps, index marks and ISRCs from the
// sub-channel delivered with each audio block (one sequential scan) rather than searching
// with single-block plays.
#include "engine/drivers/PlextorReader.h"

class PlextorReaderScan : public PlextorReader
{
public:
    PlextorReaderScan(ScsiDevice* device, int options);
    ~PlextorReaderScan() override;

    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl) override;
    // At most one scan record table of blocks per call.
    int readSubChannels(TrackData::SubChannelMode kind, long block, long count, SubChannel*** records,
        unsigned char* audio) override;
    int readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack, int lastTrack,
        TrackReadInfo* infos) override;

private:
    // ISRCs come from READ SUB-CHANNEL: asked for, or the drive's binary Q carries no usable CRC.
    bool readsIsrcSeparately() const;
};
