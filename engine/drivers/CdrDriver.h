#pragma once
// The driver interface. Every drive is driven through one driver object whose class is
// chosen by name from the drive tables (DriverTable.h, DriverFactory.h). The classes derive
// through four levels:
//   CdrDriverBase   device access, speed and mode flags, generic SCSI commands, progress
//   CdrDriverRead   reading a disc into an image (toc, track analysis, data and audio)
//   CdrDriverWrite  the disc-at-once write helpers
//   CdrDriverCommon the driver's display name; every concrete driver derives from it.
// The virtual operations are declared in a fixed order; driver families append their own
// after driverName(). Results are 0 success and 1 failure unless stated; every failure is
// logged under "Class::operation" before returning. Arrays and records an operation returns
// belong to the caller (diskInfo's record belongs to the driver).
//
// A driver is used by the engine thread only, except that the disc writer's reader thread
// reads the toc while the engine thread writes; the driver has no locks.
#include "engine/core/MsfTime.h"
#include "engine/disc/TrackData.h"
#include "engine/drivers/DiskInfo.h"
#include "engine/drivers/DriverOptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ScsiDevice;
class SubChannel;
class Toc;
class Track;

// One entry of a disc's toc as READ TOC reports it.
struct CdTocEntry {
    int track = 0; // 0xAA for the lead-out
    long start = 0; // logical block address
    unsigned char adrCtl = 0; // control nibble in the low four bits; 0x04 marks a data track
};

// One descriptor of READ TOC format 2 (the raw toc).
struct CdRawTocEntry {
    int session = 0;
    int point = 0;
    int min = 0;
    int sec = 0;
    int frame = 0;
    int pmin = 0;
    int psec = 0;
    int pframe = 0;
    unsigned char adrCtl = 0;
};

// What reading a disc found out about one track (one more for the lead-out).
struct TrackReadInfo {
    static constexpr int kMaxIndexCount = 98;

    int trackNr = 0;
    unsigned char ctl = 0; // control nibble
    TrackData::Mode mode = TrackData::AUDIO;
    long start = 0; // block
    long pregap = 0; // blocks
    bool pregapInImage = false; // the pre-gap's blocks were read into the image before the track's
    long fill = 0; // blocks of zero data after the track (always 0 here)
    int indexCnt = 0; // 0..98
    long index[kMaxIndexCount] = {}; // block offsets from the track start
    char isrcCode[13] = {}; // empty when none
    std::string filename;
    long bytesWritten = 0;
};

// What a drive can read with the blocks of a disc (getReadCapabilities), tested on the disc.
enum ReadCapability : unsigned long {
    RC_AUDIO_PW_RAW = 0x001, // raw P-W sub-channel (96 bytes) with audio blocks
    RC_AUDIO_RW_COOKED = 0x002, // de-interleaved R-W with audio blocks
    RC_AUDIO_PQ_BCD = 0x008, // formatted Q (16 bytes) with audio blocks, numbers in BCD
    RC_AUDIO_PQ_HEX = 0x010, // formatted Q with audio blocks, binary numbers
    RC_DATA_PW_RAW = 0x020,
    RC_DATA_RW_COOKED = 0x040,
    RC_DATA_PQ_BCD = 0x100,
    RC_DATA_PQ_HEX = 0x200,
};

// The span of a read job, for progress reports.
struct ReadProgressRange {
    int trackCount = 0;
    long firstBlock = 0; // start of track 1
    long leadOutStart = 0;
};

// The verified audio path's library handle and read context; created by the read side on
// first use and released through CdrDriverRead::paranoiaRelease_.
struct ParanoiaState;

class CdrDriverBase
{
public:
    CdrDriverBase(ScsiDevice* device, int options);
    virtual ~CdrDriverBase();
    CdrDriverBase(const CdrDriverBase&) = delete;
    CdrDriverBase& operator=(const CdrDriverBase&) = delete;

    virtual ScsiDevice* scsiDevice() const;
    virtual int options() const;
    // 1 when the drive takes audio samples for writing in big-endian order.
    virtual int bigEndianSamples() const;
    virtual int currentSpeed();
    // Speed factor, 0 the maximum: 0 accepted, non-zero refused.
    virtual int speed(int factor);
    virtual int setSimulate(bool on);
    virtual bool simulate() const;
    virtual int setMultiSession(bool on);
    virtual bool multiSession() const;
    // fd < 0 switches on-the-fly reading off.
    virtual void setOnTheFly(int fd);
    virtual bool onTheFly() const;
    virtual bool setForce(bool on);
    virtual bool force() const;
    // Bytes per block as sent to or read from the drive in the driver's encoding mode.
    virtual int blockSize(TrackData::Mode mode, TrackData::SubChannelMode kind) const;
    // 0: every block travels as a raw 2352-byte sector in audio mode; 1: blocks keep their
    // track's mode and its user-data size.
    int encodingMode() const { return encodingMode_; }
    // 0 ready, 1 failed, 2 not ready.
    virtual int testUnitReady(int unused = 0);
    virtual int startStopUnit(int start);
    virtual int preventMediumRemoval(int block);
    virtual int rezeroUnit(int reportErrors = 1);
    // 0 load, 1 eject.
    virtual int loadUnload(int unload);
    virtual int flushCache();
    virtual int readCapacity(long* lastBlock, int reportErrors = 1);
    // 0 success, 1 failed without sense data, 2 failed with sense data.
    virtual int sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut,
        int dataOutLength, unsigned char* dataIn, int dataInLength, int reportErrors = 1);
    // MODE SENSE(10) of one page into `buffer` (cleared first); `header` gets the 8-byte
    // header and `blockDescriptor` the first 8-byte block descriptor (zeros when none); each
    // may be null.
    virtual int getModePage(int pageCode, unsigned char* buffer, long bufferLength, unsigned char* header,
        unsigned char* blockDescriptor, int reportErrors = 1);
    // MODE SELECT(10) of the page (its length from byte 1, which must fit the `pageBytes` the
    // caller holds: a longer page, as a drive may have answered, is refused); header and
    // block descriptor may be null.
    virtual int setModePage(const unsigned char* page, long pageBytes, const unsigned char* header,
        const unsigned char* blockDescriptor, int reportErrors = 1);
    // The 6-byte forms; the header is 4 bytes.
    virtual int getModePage6(int pageCode, unsigned char* buffer, long bufferLength, unsigned char* header,
        unsigned char* blockDescriptor, int reportErrors = 1);
    virtual int setModePage6(const unsigned char* page, long pageBytes, const unsigned char* header,
        const unsigned char* blockDescriptor, int reportErrors = 1);
    // Sends nothing when the length is already set.
    virtual int setBlockSize(long blockLength, unsigned char densityCode = 0);
    virtual int blankDisk(int mode);

    // 1 when both drivers have a device and it is at the same address.
    int sameDevice(const CdrDriverBase* other) const;

    // Progress through the log channel; totals and track progress in tenths of a percent.
    // Status: 1 analysing, 2 reading, 3 lead-in, 4 tracks, 5 lead-out, 6 blanking.
    void postReadProgress(int status, int totalTracks, int track, int trackProgress, int totalProgress);
    void postWriteProgress(
        int status, int totalTracks, int track, int trackProgress, int totalProgress, int bufferFill);
    void postBlankProgress(int progress);

    // kB/s -> speed factor and back.
    static int speedFactorFromRate(int kbPerSecond) { return kbPerSecond / 176; }
    static int rateFromSpeedFactor(int factor) { return factor * 177; }

    static constexpr int kMaxTransferLength = 65536;

protected:
    int options_;
    ScsiDevice* device_; // not owned
    int maxTransferLength_;
    int paranoiaBigEndian_ = 0; // byte order the verified audio path asks for
    std::vector<unsigned char> transferBuffer_; // maxTransferLength_ bytes
    long blockLength_ = 0; // as last set with setBlockSize
    int encodingMode_ = 0; // 0 raw 2352-byte sectors, 1 blocks of their mode's user-data size
    const Toc* toc_ = nullptr; // of the job being written
    int speed_ = -1;
    int readSpeed_ = 0;
    bool simulate_ = false;
    bool multiSession_ = false;
    bool onTheFly_ = false;
    int onTheFlyFd_ = -1;
    bool force_ = false;
};

class CdrDriverRead : public CdrDriverBase
{
public:
    CdrDriverRead(ScsiDevice* device, int options);
    ~CdrDriverRead() override;

    virtual bool setZeroFirstPregap(bool on);
    virtual bool zeroFirstPregap() const;
    virtual bool setFastToc(bool on);
    virtual bool fastToc() const;
    virtual bool setRawDataRead(bool on);
    virtual bool rawDataRead() const;
    virtual void setSubChanReadMode(TrackData::SubChannelMode kind);
    virtual TrackData::SubChannelMode subChanReadMode() const;
    virtual bool setSourceTao(bool on);
    virtual bool sourceTao() const;
    // Ignored unless 0 <= n < 100.
    virtual void setTaoLinkBlocks(int n);
    virtual int taoLinkBlocks() const;

    // Lead-out entry last; new[] array or null.
    virtual CdTocEntry* getToc(int session, int* count);
    virtual CdRawTocEntry* getRawToc(int session, int* count);
    // count x 18-byte packs, new[] or null.
    virtual unsigned char* readCdTextPacks(long* count);
    virtual TrackData::Mode getTrackMode(int trackNr, long startBlock);
    virtual unsigned long getReadCapabilities(const CdTocEntry* toc, int trackCount);
    virtual int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl);
    // The last block before the index begins, or 0.
    virtual long findIndex(int track, int index, long trackStart, long trackEnd);
    virtual int getTrackIndex(long block, int* trackNr, int* indexNr, unsigned char* ctl);
    // `records` gets the scan-record table filled for `count` blocks.
    virtual int readSubChannels(
        TrackData::SubChannelMode kind, long block, long count, SubChannel*** records, unsigned char* audio);
    virtual int analyzeDataTrack(TrackData::Mode mode, int trackNr, long start, long end, long* unreadable);
    // Blocks read, -1 read error, -2 unreadable block (L-EC error).
    virtual long readTrackData(
        TrackData::Mode mode, TrackData::SubChannelMode kind, long block, long count, unsigned char* buffer);
    virtual int readDataTrack(ReadProgressRange* range, int fd, long start, long end, TrackReadInfo* info);
    virtual int readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
        int lastTrack, TrackReadInfo* infos);
    virtual int readAudioRangeStream(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
        int lastTrack, TrackReadInfo* infos);
    // 1 catalog found and stored in the toc, 0 none.
    virtual int readCatalog(Toc* toc, long start, long end);
    virtual int readIsrc(int trackNr, char* isrcCode);
    virtual Toc* readDiskToc(int session, const char* audioFilename);
    virtual Toc* readDisk(int session, const char* dataFilename);

    // Read side: the helpers that the operations above share (toc decoding, track analysis,
    // image building, the verified audio path) are declared here and live in engine/read/.

    // READ TOC format 0: the tracks and the lead-out; new[] array or null.
    CdTocEntry* getTocGeneric(int* count);
    // The toc table, one log line per entry, at `level`.
    void printCdToc(const CdTocEntry* toc, int count, int level);
    // 0 CD-TEXT stored in the toc (or none usable), 1 none found or refused.
    int readCdTextData(Toc* toc);

    // The mode of a data sector from its 2340 bytes after the sync pattern; MODE0 when the
    // header names no data mode.
    static TrackData::Mode sectorMode(const unsigned char* headerAndData);
    // Index marks and the next track's pre-gap by binary search through getTrackIndex.
    int analyzeTrackSearch(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl);
    // The same from the Q sub-channel read block by block; 1 when it cannot be read.
    int analyzeTrackScan(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl);
    // The pre-gap of data track `trackNr` that follows a data track of its own mode (the toc
    // does not tell it): the blocks before `start` whose Q sub-channel names that track with
    // index 0, found by READ CD; 0 when there is none or the drive cannot say.
    long dataTrackPregap(int trackNr, long previousStart, long start);
    // The pre-gaps of the data tracks of `infos` that follow a data track of the same mode on
    // a disc written at once, by dataTrackPregap (0 for every other track).
    std::vector<long> sameModePregaps(const TrackReadInfo* infos, int count);
    // The catalog number most often found in the Q sub-channel of the range's first blocks
    // (14 bytes with the terminating NUL; empty when none); 1 when it cannot be read.
    int readCatalogScan(char* catalog, long start, long end);

    // The toc of an image whose tracks were read as `infos` (count + 1 with the lead-out).
    Toc* buildToc(TrackReadInfo* infos, int infoCount, bool zeroFirstPregap);
    // The file a track of readDiskToc refers to: one per run of audio tracks, one per data track.
    static std::string trackFileName(
        int trackIndex, const CdTocEntry* toc, int trackCount, const char* base, const char* extension);
    // 1 when the configured sub-channel reading is possible for tracks of that mode.
    int checkSubChanReadCaps(TrackData::Mode mode, unsigned long capabilities) const;
    // Reads audio blocks with the sub-channel kind into `buffer` in the wanted sample order and
    // follows tracks, indexes and ISRCs of the range being read; returns `count`.
    long audioRead(
        TrackData::SubChannelMode kind, int bigEndian, unsigned char* buffer, long block, long count);
    // readAudioRangeStream through the verification library.
    int readAudioRangeParanoia(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
        int lastTrack, TrackReadInfo* infos);
    // The verification library's reads: audioRead of `count` blocks in the order the library
    // is given samples.
    void paranoiaRead(unsigned char* buffer, long block, long count);
    // Verification level 0-3 (other values count as 3).
    void setParanoiaMode(int level);
    int paranoiaMode() const { return paranoiaMode_; }
    // Read speed in x for the next speed selection; below 1 the drive's maximum.
    void setReadSpeed(int factor) { readSpeed_ = factor < 1 ? 0 : factor; }
    // The read speed setting; 0 the drive's maximum.
    int readSpeedSetting() const { return readSpeed_; }
    // The device's largest transfer in bytes.
    int maxTransferLength() const { return maxTransferLength_; }

protected:
    // Shared by the vendor readers (VendorRead.cpp).
    // READ(10) of data blocks as 2340-byte sectors (header, sub-header, data): the blocks of
    // the wanted mode delivered into `buffer` (null: only checked), -1 after a read error,
    // -2 for an unreadable block. `illegalModeAscs` lists the ASCs of ILLEGAL REQUEST that
    // shorten the request by one block; `logStop` logs a block of another mode.
    long readTrackData2340(const char* where, TrackData::Mode mode, long lba, long count,
        unsigned char* buffer, const unsigned char* illegalModeAscs, int ascCount, bool logStop);
    // READ TOC format 2 asked with the vendor bits (byte 9 = 0x80); `withMsf` also takes the
    // descriptors' minute, second and frame. Length fields are clamped to what was received.
    CdRawTocEntry* readRawTocVendor(const char* where, int session, int* count, bool withMsf);
    // READ SUB-CHANNEL catalog number into the toc: 1 stored, 0 none or refused.
    int readCatalogSubChannel(const char* where, Toc* toc);
    // READ SUB-CHANNEL ISRC of a track: 0 read (isrc holds 12 characters or is untouched
    // when the drive has none), 1 failed (logged at logWARN).
    int readIsrcSubChannel(const char* where, int trackNr, char* isrc);
    // The per-track ISRC pass before audio is read (progress, "Track %d...", ISRCs);
    // with `searchIndexes` also each track's index marks and the next track's pre-gap.
    int analyzeAudioTracks(ReadProgressRange* range, int firstTrack, int lastTrack, TrackReadInfo* infos,
        bool searchIndexes, const char* where);

    // Toc, modes and file names of the tracks of a session, shared by readDiskToc and readDisk;
    // null after a logged failure.
    TrackReadInfo* prepareTrackInfos(int session, const char* fileName, bool perTrackNames, const char* where,
        CdTocEntry** toc, int* trackCount);
    void resetAudioReadState(
        ReadProgressRange* range, long start, long end, int firstTrack, int lastTrack, TrackReadInfo* infos);
    // The unreadable-audio verdict of an audio range once it is read: 0, or 1 after a logged error.
    int audioReadOutcome(const char* where);
    // The audio range being read and its track infos (audioRead keeps them up to date).
    TrackReadInfo* audioReadInfos_ = nullptr;
    long audioRangeStart_ = 0;
    long audioRangeEnd_ = 0;

    // State of an audio read in progress.
    struct AudioReadState {
        ReadProgressRange* range = nullptr;
        int firstTrackIndex = 0;
        int lastTrackIndex = 0;
        long lastBlockSeen = 0;
        long lastBlockAccepted = 0;
        int currentTrackIndex = 0;
        int currentIndexNr = 0;
        long crcErrors = 0;
        bool readError = false;
        long lastProgressBlock = 0;
    };

    unsigned long readCapabilities_ = 0;
    bool fastToc_ = false;
    bool rawDataRead_ = false;
    TrackData::SubChannelMode subChanReadMode_ = TrackData::SUBCHAN_NONE;
    bool sourceTao_ = false;
    int taoLinkBlocks_ = 2;
    bool zeroFirstPregap_ = true;
    // One record per block of a transfer (owned; the concrete driver fills the slots).
    std::vector<SubChannel*> scanRecords_;
    int scanRecordCount_;
    int readBigEndianSamples_ = 0; // byte order of the samples the drive's audio read delivers
    AudioReadState audioRead_;
    ParanoiaState* paranoia_ = nullptr;
    void (*paranoiaRelease_)(ParanoiaState*) = nullptr;
    int paranoiaMode_ = 223;
};

class CdrDriverWrite : public CdrDriverRead
{
public:
    CdrDriverWrite(ScsiDevice* device, int options);
    ~CdrDriverWrite() override;

    // The driver's record, or null when it has none.
    virtual DiskInfo* diskInfo();
    virtual int initDao(const Toc* toc);
    virtual int startDao();
    virtual int finishDao();
    virtual void abortDao();
    // How sub-channel data of that kind travels to the drive; -1 when it cannot be written.
    virtual int subChannelEncodingMode(TrackData::SubChannelMode kind) const;
    // 0 fine, 1 warnings, 2 errors.
    virtual int checkToc(const Toc* toc);
    // WRITE(10) in chunks of blocksPerWrite_; `lba` advances by the blocks written.
    virtual int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count);
    // Encoded empty blocks, written through writeData; `encoderLba` is the address the
    // blocks are encoded for.
    virtual int writeZeros(
        TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, long encoderLba, long count);
    // Control bits of a track for the drive's cue sheet.
    virtual unsigned char trackCtl(const Track* track);
    virtual unsigned char sessionFormat();

    // How long one WRITE may be turned away because the drive's buffer is full.
    static constexpr uint64_t kBusyWriteLimitMs = 5 * 60 * 1000;

protected:
    // Whether the sense data of a refused WRITE say that the drive's buffer is full (the same
    // blocks are taken later).
    using BufferFullTest = bool (*)(const unsigned char* sense, int count);
    // One WRITE(10) of `count` blocks of `length` bytes, at `lba` or (not `addressed`) after the
    // last one. With a `full` test, while the drive's buffer is full it is sent again every
    // 40 ms, until the drive takes it, the thread's abort word is set or kBusyWriteLimitMs
    // passed. 0, or 1 with the reason logged under `where`.
    int sendBufferedWrite(const char* where, long lba, const unsigned char* data, long count, long length,
        BufferFullTest full, bool addressed);
    // writeData's blocks in chunks of blocksPerWrite_ through sendBufferedWrite; `lba` advances
    // by the blocks written.
    int writeBufferedBlocks(const char* where, long& lba, const unsigned char* buffer, long count,
        long length, BufferFullTest full, bool addressed = true);
    // Calls `send` (the chunk's address, the index of its first block, its blocks) for chunks of
    // at most blocksPerWrite_ blocks; the first failure ends it with "Write data failed.". `lba`
    // advances by the blocks sent.
    int sendChunks(const char* where, long& lba, long count,
        const std::function<int(long at, long first, long n)>& send);

    long blocksPerWrite_ = 0; // set by the concrete driver's initDao
    std::vector<unsigned char> zeroBuffer_; // made by the concrete driver for writeZeros
};

class CdrDriverCommon : public CdrDriverWrite
{
public:
    CdrDriverCommon(ScsiDevice* device, int options);
    ~CdrDriverCommon() override;

    virtual const char* driverName() const;

protected:
    const char* driverName_ = nullptr; // set by the concrete driver's constructor
};
