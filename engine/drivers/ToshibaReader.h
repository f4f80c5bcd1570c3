#pragma once
// The Toshiba CD-ROM readers: a Plextor reader without a model (so always the verifying
// audio reader) that reads audio with READ(10) after selecting the CD-DA density.
#include "engine/drivers/PlextorReader.h"

class ToshibaReader : public PlextorReader
{
public:
    ToshibaReader(ScsiDevice* device, int options);
    ~ToshibaReader() override;

    int readSubChannels(TrackData::SubChannelMode kind, long block, long count, SubChannel*** records,
        unsigned char* audio) override;

    static constexpr unsigned char kCddaDensity = 0x82;
};
