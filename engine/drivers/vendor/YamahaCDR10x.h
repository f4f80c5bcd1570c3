#pragma once
// Yamaha CDR100/CDR102 recorders. They predate MMC: speed and test writing live in vendor
// mode page 0x31, the write format in page 0x32, the disc-at-once layout goes to the drive
// as a vendor cue sheet (0xEA) with BCD fields, and recording starts with WRITE TRACK (0xE6).
// Reading: VendorReadDriver.h.
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/vendor/VendorReadDriver.h"

#include <cstdint>
#include <vector>

class YamahaCDR10x : public VendorReadDriver
{
public:
    YamahaCDR10x(ScsiDevice* device, int options);
    ~YamahaCDR10x() override;

    int bigEndianSamples() const override;
    int currentSpeed() override;
    // 0, 1, 2, 4 as given, 3 as 2, above 4 as 4; negative refused.
    int speed(int factor) override;
    // Multi-session recording is not supported: switching it on is refused.
    int setMultiSession(bool on) override;
    int loadUnload(int unload) override;

    DiskInfo* diskInfo() override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    // Waits out a busy drive buffer (sense 9/B8), within a limit and unless aborted.
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    virtual int selectSpeed();
    virtual int setWriteParameters();

    // Speeds from page 0x31 (kB/s); 1 when the page cannot be read.
    int driveInfo(DriveCapabilities* caps, int reportErrors);
    // The vendor cue sheet of the toc being written; empty when it has no track.
    std::vector<unsigned char> createCueSheet();
    // Data type and data form of a track mode in the cue sheet.
    void cueSheetDataType(TrackData::Mode mode, unsigned char* dataType, unsigned char* dataForm);
    int sendCueSheet();

    static constexpr long kMaxCueSheet = 32768;
    // Limit of the wait for the lead-out (and kBusyWriteLimitMs for a busy buffer).
    static constexpr uint64_t kFinishLimitMs = 15 * 60 * 1000;

private:
    void restoreTimeout();

    int savedTimeout_ = 0;
    DiskInfo diskInfo_;
};
