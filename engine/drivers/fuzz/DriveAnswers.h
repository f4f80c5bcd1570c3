#pragma once
// What the drive-answers fuzz targets ask of a driver: its whole read side, from the disc
// information to the toc of a disc image; and its write side, from the disc information and
// the toc check through a whole session written at once, with a blank before it.
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/disc/TrackBlockReader.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/vendor/YamahaCDR10x.h"

#include <memory>
#include <utility>
#include <vector>

namespace drive_answers
{

inline void readSide(CdrDriverCommon& driver)
{
    driver.diskInfo();
    int count = 0;
    std::unique_ptr<CdTocEntry[]> toc(driver.getToc(1, &count));
    if (toc && count > 1)
        driver.getReadCapabilities(toc.get(), count - 1);
    std::unique_ptr<CdRawTocEntry[]> raw(driver.getRawToc(1, &count));
    long packs = 0;
    std::unique_ptr<unsigned char[]> text(driver.readCdTextPacks(&packs));
    driver.getTrackMode(1, 0);
    char isrc[13] = {};
    driver.readIsrc(1, isrc);
    Toc catalog;
    driver.readCatalog(&catalog, 0, 300);
    int track = 0, index = 0;
    unsigned char ctl = 0;
    driver.getTrackIndex(100, &track, &index, &ctl);
    std::vector<unsigned char> blocks(4 * 2448);
    driver.readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 0, 4, blocks.data());
    driver.readTrackData(TrackData::AUDIO, TrackData::SUBCHAN_RW, 0, 4, blocks.data());
    unsigned char page[64];
    driver.getModePage(0x2A, page, sizeof page, nullptr, nullptr, 0);
    driver.getModePage6(0x31, page, sizeof page, nullptr, nullptr, 0);
    std::unique_ptr<Toc> disc(driver.readDiskToc(1, "/nonexistent/fuzz.bin"));
    if (auto* mmc = dynamic_cast<GenericMMC*>(&driver))
        mmc->driveInfo(0);
    if (auto* yamaha = dynamic_cast<YamahaCDR10x*>(&driver)) {
        DriveCapabilities caps;
        yamaha->driveInfo(&caps, 0);
    }
}

// The sessions the write side writes (`kind` 0-3): one short audio track; a data track and an
// audio track with a pre-gap, ISRC, catalogue number and CD-TEXT; an XA track (mode 2 form 1)
// with R-W sub-channel data; an audio track of a single block.
inline std::unique_ptr<Toc> writeSession(int kind)
{
    auto toc = std::make_unique<Toc>();
    const long blocks = kind == 3 ? 1 : 40;
    if (kind == 1) {
        toc->setDiscType(Toc::CD_ROM);
        Track data(TrackData::MODE1, TrackData::SUBCHAN_NONE);
        data.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, uint64_t(blocks) * 2048));
        toc->appendTrack(&data);
    }
    if (kind == 2) {
        toc->setDiscType(Toc::CD_ROM_XA);
        Track xa(TrackData::MODE2_FORM1, TrackData::SUBCHAN_RW);
        xa.appendPiece(
            TrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_RW, uint64_t(blocks) * (2048 + 96)));
        toc->appendTrack(&xa);
        return toc;
    }
    Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    if (kind == 1) {
        audio.appendPiece(TrackData(uint64_t(150) * 588));
        audio.setStart(MsfTime(150));
        audio.setIsrc("DEA120000017");
        toc->setCatalog("4006381333931");
    }
    audio.appendPiece(TrackData(uint64_t(blocks) * 588));
    toc->appendTrack(&audio);
    if (kind == 1) {
        toc->setCdTextLanguage(0, 0x09);
        toc->addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "Harbour Lights"));
        toc->addCdTextItem(1, new CdTextItem(CdTextItem::TITLE, 0, "Logbook"));
        toc->addCdTextItem(2, new CdTextItem(CdTextItem::TITLE, 0, "Fog Horn"));
    }
    return toc;
}

// Streams the toc through the driver as the engine's disc writer does (initDao, the session's
// start from the disc information, startDao, the tracks' encoded blocks through writeData,
// finishDao; abortDao after a failure).
inline void writeToc(CdrDriverCommon& driver, const Toc& toc)
{
    if (driver.initDao(&toc) != 0)
        return;
    const DiskInfo* info = driver.diskInfo();
    long lba = info ? info->thisSessionLba : 0;
    if (driver.startDao() != 0) {
        driver.abortDao();
        return;
    }
    constexpr int kBlocksPerCall = 16;
    const int encodingMode = driver.encodingMode();
    std::vector<uint8_t> buffer(size_t(kBlocksPerCall) * TrackBlockReader::kMaxBlockLength);
    TrackCursor cursor(&toc);
    for (const Track* track = cursor.first(); track; track = cursor.next()) {
        TrackBlockReader reader(track);
        if (reader.openData() != 0)
            return;
        const TrackData::Mode mode = encodingMode ? track->mode() : TrackData::AUDIO;
        const TrackData::SubChannelMode kind = track->subChannelType();
        const int subEncoding = driver.subChannelEncodingMode(kind);
        if (subEncoding < 0)
            return;
        for (;;) {
            const int got = reader.readData(
                encodingMode, subEncoding, int32_t(lba + 150), buffer.data(), kBlocksPerCall);
            if (got <= 0)
                break;
            if (driver.writeData(mode, kind, lba, buffer.data(), got) != 0) {
                driver.abortDao();
                return;
            }
        }
    }
    if (driver.finishDao() != 0)
        driver.abortDao();
}

// The write side as a burn runs it. `choice`: bit 0 simulation, bit 1 multi-session, bits
// 2-3 the session (writeSession), bit 4 blank first, bit 5 the blank's kind (full or minimal),
// bits 6-7 the speed (0 the drive's best, 4x, 8x, 16x).
inline void writeSide(CdrDriverCommon& driver, uint8_t choice)
{
    driver.diskInfo();
    driver.setSimulate(choice & 1);
    driver.setMultiSession(choice & 2);
    static const int kSpeeds[] = { 0, 4, 8, 16 };
    driver.speed(kSpeeds[choice >> 6]);
    driver.currentSpeed();
    if (choice & 0x10)
        driver.blankDisk((choice >> 5) & 1);
    std::unique_ptr<Toc> toc = writeSession((choice >> 2) & 3);
    if (driver.checkToc(toc.get()) > 1)
        return;
    writeToc(driver, *toc);
}

} // namespace drive_answers
