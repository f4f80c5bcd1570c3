#pragma once
// The Philips CDD2600 family: disc-at-once writing with the write-session commands
// (CDD2600Base.h) and simple reading through READ(10), mode selects and READ SUB-CHANNEL.
// The drive takes and delivers audio samples big-endian.
#include "engine/drivers/CDD2600Base.h"
#include "engine/drivers/CdrDriver.h"

class CDD2600 : public CdrDriverCommon, public CDD2600Base
{
public:
    CDD2600(ScsiDevice* device, int options);
    ~CDD2600() override;

    int bigEndianSamples() const override;
    // 0-2 stored, above 2 stored as 2; negative refused.
    int speed(int factor) override;
    int loadUnload(int unload) override;

    CdRawTocEntry* getRawToc(int session, int* count) override;
    unsigned long getReadCapabilities(const CdTocEntry* toc, int trackCount) override;
    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl) override;
    int getTrackIndex(long block, int* trackNr, int* indexNr, unsigned char* ctl) override;
    int readSubChannels(TrackData::SubChannelMode kind, long block, long count, SubChannel*** records,
        unsigned char* audio) override;
    long readTrackData(TrackData::Mode mode, TrackData::SubChannelMode kind, long block, long count,
        unsigned char* buffer) override;
    int readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack, int lastTrack,
        TrackReadInfo* infos) override;
    int readCatalog(Toc* toc, long start, long end) override;
    int readIsrc(int trackNr, char* isrcCode) override;
    Toc* readDiskToc(int session, const char* audioFilename) override;
    Toc* readDisk(int session, const char* dataFilename) override;

    DiskInfo* diskInfo() override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    // Address-less sequential WRITE(10)s; `lba` only counts the blocks.
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    int nextWritableAddress(long* lba, int reportErrors);
    // Moves the head to the block (its data is not used).
    void readBlock(long lba);
    // Q of the current position: track, index, relative address, control nibble (may be null).
    int readSubChannelData(int* trackNr, int* indexNr, long* relativeAddress, unsigned char* ctl);

protected:
    DiskInfo diskInfo_;
    long leadInLength_ = 0;
    long leadOutLength_ = 0;
};

// Vendor LOAD/UNLOAD (0xE7) of the write-session family.
int loadUnloadWriteSession(CdrDriverCommon& driver, const char* where, int unload);
