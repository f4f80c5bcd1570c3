#pragma once
// Sony CDU920 and CDU948 recorders in disc-at-once mode: speed and test writing go through
// vendor mode pages (0x31, 0x20), the disc layout through a vendor cue sheet (0xE0) with BCD
// times, and the data through a vendor write command (0xE1) that counts bytes, not blocks.
// The CDU948 also writes CD-TEXT: it streams the encoded packs into the lead-in before the
// first track. Reading: VendorReadDriver.h.
#include "engine/drivers/vendor/VendorReadDriver.h"

#include <cstdint>
#include <memory>
#include <vector>

class CdTextEncoder;

class SonyCDU920 : public VendorReadDriver
{
public:
    SonyCDU920(ScsiDevice* device, int options);
    ~SonyCDU920() override;

    int bigEndianSamples() const override;
    // 0-2 stored, above 2 as 2, negative refused.
    int speed(int factor) override;
    // Multi-session recording is not supported.
    int setMultiSession(bool on) override;
    int loadUnload(int unload) override;
    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl) override;

    DiskInfo* diskInfo() override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    int finishDao() override;
    void abortDao() override;
    // A chunk the drive turns away with sense 6/80 or 6/D4 is sent again, a bounded number of times.
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    virtual int selectSpeed();
    virtual int setWriteParameters();

    // Lead-in start and length of the disc from the disc information page.
    int getSessionInfo();
    // The vendor cue sheet with the lead-in's data form; empty when the toc has no track.
    std::vector<unsigned char> createCueSheet(unsigned char leadInForm);
    int sendCueSheet(unsigned char leadInForm);

    long leadInLength() const { return leadInLength_; }
    MsfTime leadInStart() const { return leadInStart_; }

    static constexpr long kMaxCueSheet = 3600;
    // Attempts at one chunk while the drive answers 6/80 or 6/D4.
    static constexpr int kWriteAttempts = 50;

protected:
    // Sends `bytes` bytes with the vendor write command; `reportErrors` as sendCmd.
    int sendWrite(const unsigned char* data, long bytes, int reportErrors);
    int initDaoCommon(const Toc* toc);
    int startDaoCommon(unsigned char leadInForm);
    void restoreTimeout();

    int savedTimeout_ = 0;
    MsfTime leadInStart_;
    long leadInLength_ = 0;
    DiskInfo diskInfo_;
};

class SonyCDU948 : public SonyCDU920
{
public:
    SonyCDU948(ScsiDevice* device, int options);
    ~SonyCDU948() override;

    // 0, 1, 2, 4 stored, 3 as 2, above 4 as 4, negative refused.
    int speed(int factor) override;
    int setMultiSession(bool on) override;
    // The base verdict raised to the CD-TEXT check's.
    int checkToc(const Toc* toc) override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    int selectSpeed() override;
    int setWriteParameters() override;

    // Streams the CD-TEXT records through the whole lead-in.
    int writeCdTextLeadIn();
    bool writesCdText() const { return cdTextEncoder_ != nullptr; }

private:
    std::unique_ptr<CdTextEncoder> cdTextEncoder_;
};
