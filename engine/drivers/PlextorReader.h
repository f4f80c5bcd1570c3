#pragma once
// The Plextor CD-ROM readers (and drives that copied their commands): a read-only driver whose
// audio extraction reads each block with its C2 error flags and raw sub-channel (READ CDDA),
// reads flagged blocks again at lower speed and replaces the flagged samples one by one by
// good readings. Drives not in its model table read audio through the verifying reader.
#include "engine/drivers/CdrDriver.h"

class PlextorReader : public CdrDriverCommon
{
public:
    PlextorReader(ScsiDevice* device, int options);
    ~PlextorReader() override;

    // Mode page 0x31 on the known models; always 0.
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

    int playAudioBlock(long lba, long count);
    int readSubChannelData(int* trackNr, int* indexNr, long* relativeAddress, unsigned char* ctl);
    // The error-repairing extraction of an audio range into `fd`.
    int readAudioRangePlextor(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
        int lastTrack, TrackReadInfo* infos);

    // 1-9 for the known models (by the start of the product text), else 0.
    int model() const { return model_; }
    static int modelOf(const char* product);

    // READ CDDA sub-code 9: audio, error summary, C2 flags, raw P-W.
    static constexpr int kCddaBlock = 2743;
    static constexpr int kC2Offset = 2353;
    static constexpr int kSubOffset = 2647;
    // Repair passes after the first reading of a flagged block.
    static constexpr int kMaxRepairPasses = 80;

protected:
    DiskInfo diskInfo_;
    int model_ = 0;
};
