#pragma once
// The driver for every SCSI-3/MMC recorder and reader. Writing is session-at-once: the whole
// session is described to the drive in advance with a cue sheet, the drive writes the
// lead-in (with CD-TEXT the host streams into it), the host streams the first pre-gap and
// the track data, and the drive writes the lead-out. GenericMMCraw.h writes the same
// session in the raw mode, where the host makes every block itself.
//
// A write runs initDao, startDao, writeData (and writeZeros for gaps) many times, finishDao;
// abortDao after a failed or aborted write. Waits for the drive's own work (a full buffer,
// the lead-out, blanking) have a deadline and end when the job is aborted.
#include "engine/drivers/CdrDriver.h"

#include <cstdint>
#include <memory>
#include <vector>

class CdTextEncoder;

// The drive's CD capabilities mode page (0x2A) as far as the driver uses it.
struct DriveCapabilities {
    int maxReadSpeed = 0; // kB/s
    int currentReadSpeed = 0; // kB/s
    int maxWriteSpeed = 0; // kB/s
    int currentWriteSpeed = 0; // kB/s
    bool accurateAudio = false; // CD-DA stream is accurate
    bool burnProof = false; // buffer underrun free recording
    bool writesCdR = false; // byte 3 bit 0
    bool writesCdRw = false; // byte 3 bit 1
};

class GenericMMC : public CdrDriverCommon
{
public:
    GenericMMC(ScsiDevice* device, int options);
    ~GenericMMC() override;

    int bigEndianSamples() const override;
    // Re-reads the capabilities page: the current write speed as a speed factor, 0 unknown.
    int currentSpeed() override;
    // Stores the write speed and sends it with selectSpeed: 0 accepted, 1 refused.
    int speed(int factor) override;
    int loadUnload(int unload) override;
    // 0 when the drive is ready again, 1 when BLANK failed (or the wait failed), else the
    // last driveReadyState answer. Mode 0 blanks the whole disc, others do a minimal blank.
    int blankDisk(int mode) override;

    // Refreshed by every call; never null.
    DiskInfo* diskInfo() override;
    int initDao(const Toc* toc) override;
    int startDao() override;
    // Waits for the drive to finish the lead-out and flushes its cache.
    int finishDao() override;
    void abortDao() override;
    // 1 for RW_RAW (interleaved P-W as on the disc), 0 for every other kind.
    int subChannelEncodingMode(TrackData::SubChannelMode kind) const override;
    // The base verdict, raised to the CD-TEXT check's with OPT_MMC_CD_TEXT.
    int checkToc(const Toc* toc) override;
    // Waits out a full drive buffer ("long write in progress").
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;

    // Slots of the MMC family.
    // Lead-in start and length of the session to be written, and the lead-out length.
    virtual int getSessionInfo();
    // The next writable address of the incomplete track; fails when the drive says it is
    // not valid. `lba` may be null.
    virtual int getNWA(long* lba);
    // Where a session-at-once recording would start (write type set first).
    virtual int getStartOfSession(long* lba);
    // SET CD SPEED with the stored write speed; readSpeed in kB/s, 0 the stored one or the maximum.
    virtual int selectSpeed(int readSpeed);
    // Page 5 for session-at-once; variant bit 0: no data block type for CD-TEXT.
    virtual int setWriteParameters(int variant);
    // GET CONFIGURATION of one feature: 0 copied (or present when length is 0), 1 the drive
    // answered with less than a feature header, 2 the command failed.
    virtual int getFeature(int feature, unsigned char* destination, long length, int reportErrors);

    // The cached capabilities page (read on first use), null when it cannot be read.
    const DriveCapabilities* driveInfo(int reportErrors);

    // The cue sheet of the toc for a variant (bit 0: ISRC rows without control nibble, bit 1:
    // CD-TEXT lead-in row without start time); empty when the toc has no track.
    std::vector<unsigned char> createCueSheet(int variant);

    // 0 ready, 1 error, 2 not ready or busy.
    int driveReadyState();

    // Limits of the waits for the drive's own work, in milliseconds (and kBusyWriteLimitMs).
    static constexpr uint64_t kFinishLimitMs = 15 * 60 * 1000; // lead-out and closing
    static constexpr uint64_t kFullBlankLimitMs = 100 * 60 * 1000; // an 80-minute disc at 1x
    static constexpr uint64_t kMinimalBlankLimitMs = 20 * 60 * 1000;

protected:
    // Sets or clears only the test-write bit of page 5.
    int setSimulationMode(int reportErrors);
    int performPowerCalibration();
    int sendCueSheet();
    int writeCdTextLeadIn();
    // The sub-channel bits of a cue-sheet data form for a track's sub-channel kind.
    unsigned char subChannelFormBits(TrackData::SubChannelMode kind) const;
    // True when sense data say "long write in progress" (2/04/08): the drive's buffer is full.
    static bool longWriteInProgressSense(const unsigned char* sense, int count);
    // Polls driveReadyState every `periodMs` while it answers 2 (busy); the last answer, or
    // -1 when the limit passed or the job was aborted (both logged under `where`).
    int waitWhileBusy(const char* where, uint64_t periodMs, uint64_t limitMs);
    // Whether the job running on this thread was asked to stop.
    static bool abortRequested();
    // When the drive has BURN-Proof: sets bit 0x40 of page 5 byte 2, or clears it with
    // OPT_MMC_NO_BURNPROOF (logged at offLevel).
    void applyBurnProof(unsigned char* page, const char* where, int offLevel);

    int savedTimeout_ = 0; // the device's time-out found by startDao, put back by finishDao
    MsfTime leadInStart_; // of the session to be written
    long leadInLength_ = 0; // blocks
    long leadOutLength_ = 0; // blocks the drive writes
    DiskInfo diskInfo_;
    std::unique_ptr<DriveCapabilities> driveCaps_;
    std::unique_ptr<CdTextEncoder> cdTextEncoder_; // present: write CD-TEXT

    // ---- Reading: toc, sub-channels, audio and read capabilities (GenericMMCRead*.cpp) ----
public:
    // Which sub-channel formats the drive delivers, tested on the disc's first data and first
    // audio track (the entry after the last track gives the lead-out).
    unsigned long getReadCapabilities(const CdTocEntry* toc, int trackCount) override;
    int readCatalog(Toc* toc, long start, long end) override;
    int readIsrc(int trackNr, char* isrcCode) override;
    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl) override;
    int getTrackIndex(long block, int* trackNr, int* indexNr, unsigned char* ctl) override;
    int readSubChannels(TrackData::SubChannelMode kind, long block, long count, SubChannel*** records,
        unsigned char* audio) override;
    TrackData::Mode getTrackMode(int trackNr, long start) override;
    CdRawTocEntry* getRawToc(int session, int* count) override;
    long readTrackData(TrackData::Mode mode, TrackData::SubChannelMode kind, long block, long count,
        unsigned char* buffer) override;
    int readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack, int lastTrack,
        TrackReadInfo* infos) override;
    // Test reads of single blocks from `lba` (at most 300 for kind 1, 10 otherwise). Kind 1
    // (formatted Q): 0 unreadable, 1 BCD, 2 binary, 3 readable but undecided; kinds 2 (raw
    // P-W) and 3 (cooked R-W): 0 or 1.
    int probeSubChannelRead(long lba, long count, int kind);

protected:
    // READ CD of `count` blocks with a sub-channel selection (0, 1 raw P-W, 2 formatted Q,
    // 4 R-W) into the transfer buffer; sendCmd's result.
    int readCdBlocks(long lba, long count, int selection, int reportErrors);
};
