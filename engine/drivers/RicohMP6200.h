#pragma once
// The Ricoh MP6200: a generic MMC drive in everything, reading and disc information
// included, except that it records with the write-session commands (CDD2600Base.h), with
// the simulation bit, multi-session and catalog in mode page 5.
#include "engine/drivers/CDD2600Base.h"
#include "engine/drivers/GenericMMC.h"

class RicohMP6200 : public GenericMMC, public CDD2600Base
{
public:
    RicohMP6200(ScsiDevice* device, int options);
    ~RicohMP6200() override;

    int loadUnload(int unload) override;
    // Refuses a disc that the drive reports closed.
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    using GenericMMC::setWriteParameters;
    // Page 5 as the write-session recording needs it; the drive's write type stays.
    int setWriteParameters();
};
