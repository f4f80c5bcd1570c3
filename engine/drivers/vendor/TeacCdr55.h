#pragma once
// Teac CD-R50 and CD-R55 recorders. They take no cue sheet: before the data the host hands
// them the whole disc layout through vendor commands (P, control, track and index of every
// address range, the lead-in's table of contents, catalog and ISRCs), and the write density
// (data mode and block length) is switched with MODE SELECT whenever the blocks' mode
// changes. Reading: VendorReadDriver.h.
#include "engine/drivers/vendor/VendorReadDriver.h"

#include <cstdint>

class TeacCdr55 : public VendorReadDriver
{
public:
    TeacCdr55(ScsiDevice* device, int options);
    ~TeacCdr55() override;

    int bigEndianSamples() const override;
    // 0-4 stored (3 as 2), above 4 as 4, negative refused; the drive hears of it in initDao.
    int speed(int factor) override;
    int setMultiSession(bool on) override;
    int loadUnload(int unload) override;

    DiskInfo* diskInfo() override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    // Switches the write density when the blocks' mode changes; marks the last command.
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    int getModeSelectData();
    int setWriteDensity(TrackData::Mode mode);
    int setSimulationMode();
    int setWriteParameters();
    int setWriteSpeed();
    // Disc judgement (when asked) and power calibration: 0, 1 disc or speed not reliable,
    // 2 command failed.
    int executeOpc(bool judge);
    int clearSubcode();
    int setSubcode(long start, long end, unsigned char ctl, int track, int index, int p);
    int setTrackSubcodes(const Track* track, int number, long start, long end, long nextStart);
    int setDiscSubcodes();
    int setCatalog();
    int setToc();
    int setIsrc();

    // The mode whose density the drive has set.
    TrackData::Mode writeMode() const { return writeMode_; }

private:
    void restoreTimeout();
    // First track number of the session to be written.
    int firstTrackNumber() const { return diskInfo_.lastTrackNr + 1; }

    DiskInfo diskInfo_;
    unsigned char modeSelectData_[12] = {};
    TrackData::Mode writeMode_ = TrackData::AUDIO;
    long writeEndLba_ = 0;
    int savedTimeout_ = 0;
};
