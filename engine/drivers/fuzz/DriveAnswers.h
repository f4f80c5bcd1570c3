#pragma once
// What the drive-answers fuzz target asks of a driver: its whole read side, from the disc
// information to the toc of a disc image.
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/vendor/YamahaCDR10x.h"

#include <memory>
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

} // namespace drive_answers
