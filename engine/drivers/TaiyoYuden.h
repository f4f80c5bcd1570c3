#pragma once
// The Taiyo Yuden EW-50: a Plextor-style reader that records with the write-session
// commands (CDD2600Base.h), speed and catalog through the vendor pages.
#include "engine/drivers/CDD2600Base.h"
#include "engine/drivers/PlextorReader.h"

class TaiyoYuden : public PlextorReader, public CDD2600Base
{
public:
    TaiyoYuden(ScsiDevice* device, int options);
    ~TaiyoYuden() override;

    // Takes audio samples little-endian.
    int bigEndianSamples() const override;
    // 0-2 stored, above 2 stored as 2; negative refused.
    int speed(int factor) override;
    int loadUnload(int unload) override;
    DiskInfo* diskInfo() override;
    // Refuses a disc that the drive reports closed.
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    // Warns about tracks after the first without a pre-gap.
    int checkToc(const Toc* toc) override;
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

private:
    long leadInLength_ = 0;
    long leadOutLength_ = 0;
};
