#pragma once
// The read operations that the Yamaha CDR10x, Teac CD-R50/55 and Sony CDU920/948 recorders
// share: READ SUB-CHANNEL for catalog and ISRC, READ(10) of 2340-byte blocks for data, READ
// CD-DA with 16 bytes of Q per block for audio and sub-channel scans, and the drives' raw
// READ TOC. The drives differ in small points, chosen by the variant:
//   Yamaha  no raw toc; Q arrives with CONTROL and ADR in two bytes and without CRC
//   Teac    as Yamaha, and a raw toc with every field
//   Sony    Q as the disc has it (its CRC not usable); raw toc without MIN/SEC/FRAME;
//           data reads log where the mode changes; audio ranges are read without an ISRC pass
// Messages carry the tag of the driver class ("TeacCdr55::readIsrc"); both Sony drivers use
// "SonyCDU920".
#include "engine/drivers/CdrDriver.h"

class VendorReadDriver : public CdrDriverCommon
{
public:
    enum Variant { Yamaha, Teac, Sony };

    VendorReadDriver(ScsiDevice* device, int options, Variant variant, const char* tagClass);
    ~VendorReadDriver() override;

    CdRawTocEntry* getRawToc(int session, int* count) override;
    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
        int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl) override;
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

    Variant readVariant() const { return variant_; }

    // The drives' READ CD-DA: 2352 audio bytes and 16 Q bytes per block.
    static constexpr int kAudioWithQ = 2368;
    // READ(10) blocks: header, sub-header and data without the sync pattern.
    static constexpr int kHeaderAndData = 2340;

protected:
    // "Class::operation" for messages.
    const char* tag(const char* operation);

    // Fills every scan record with an empty 16-byte P-Q record.
    void makePqScanRecords();

private:
    // 0 the sub-channel data was read into the transfer buffer.
    int readCdDa(long block, long count);

    Variant variant_;
    const char* tagClass_;
    char tagText_[64] = {};
};
