// The write-session family (CDD2600, RicohMP6200, TaiyoYuden) on a simulated drive with the
// write-session command set.
#include "engine/drivers/CDD2600.h"
#include "engine/drivers/RicohMP6200.h"
#include "engine/drivers/TaiyoYuden.h"
#include "engine/drivers/tests/VendorSim.h"
#include "engine/jobs/CdrEngine.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace chain_test;
using mmc_test::Image;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

using Bytes = std::vector<uint8_t>;

// A write-session drive; `commands` receives the vendor command set for inspection.
// The CDD2600 takes audio big-endian; the Ricoh (an MMC drive otherwise) little-endian.
Chain writeSessionChain(aspi::sim::WriteSessionCommands** commands, bool ricoh = false)
{
    return [commands, ricoh](std::unique_ptr<aspi::sim::CommandSet> mmc) {
        auto set = std::make_unique<aspi::sim::WriteSessionCommands>(std::move(mmc), ricoh, !ricoh);
        *commands = set.get();
        return set;
    };
}

// The write-session drive with a Plextor reader behind it (the Taiyo Yuden recorder).
Chain taiyoChain(aspi::sim::WriteSessionCommands** commands)
{
    return [commands](std::unique_ptr<aspi::sim::CommandSet> mmc) {
        auto set = std::make_unique<aspi::sim::WriteSessionCommands>(
            std::make_unique<aspi::sim::PlextorCommands>(std::move(mmc)), true, false);
        *commands = set.get();
        return set;
    };
}

Bytes be32(long v)
{
    return { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string dump(const std::vector<uint8_t>& b)
{
    std::string out;
    char hex[4];
    for (size_t i = 0; i < 32; ++i) {
        std::snprintf(hex, sizeof hex, "%02x ", b[i]);
        out += hex;
    }
    return out;
}

// The recorded disc of mmc_test::Image: a data track at 0-300, an audio track with a
// 150-block pre-gap from 300, index 1 at 450, end 750; one closed session.
void expectRecordedImage(VendorDrive& sim, const Image& image, int audioControl)
{
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    EXPECT_TRUE(disc.closed);
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].control, 4);
    EXPECT_EQ(disc.tracks[0].mode, 1);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(disc.tracks[0].end, 300);
    EXPECT_EQ(disc.tracks[1].control, audioControl);
    EXPECT_EQ(disc.tracks[1].mode, 0);
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].end, 750);

    const std::string data = TempDir::read(image.dataFile);
    const std::string audio = TempDir::read(image.audioFile);
    for (int block : { 0, 299 }) {
        const auto sector = sim.block(block);
        EXPECT_EQ(sector[15], 1);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ(sector[size_t(16 + i)], uint8_t(data[size_t(block * 2048 + i)]))
                << block << " " << i << " " << dump(sector);
    }
    for (int block : { 0, 299 }) {
        const auto samples = sim.block(450 + block);
        for (int i = 0; i < 2352; ++i)
            ASSERT_EQ(samples[size_t(i)], uint8_t(audio[size_t(block * 2352 + (i ^ 1))]))
                << block << " " << i;
    }
    const auto silence = sim.block(400);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.begin() + 2352, [](uint8_t b) { return b == 0; }));
}

} // namespace

TEST(CDD2600Base, SessionParameterListAndDiscType)
{
    // Two tracks: a data track and an audio track with pre-emphasis and copy permission.
    Toc toc;
    toc.setDiscType(Toc::CD_ROM_XA);
    Track data(TrackData::MODE1, TrackData::SUBCHAN_NONE);
    data.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, uint64_t(300) * 2048));
    toc.appendTrack(&data);
    Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    audio.appendPiece(TrackData(uint64_t(450) * 588));
    audio.setStart(MsfTime(150));
    audio.setPreEmphasis(true);
    audio.setCopyPermitted(true);
    toc.appendTrack(&audio);

    const Bytes two = CDD2600Base::sessionParameters(&toc, 1000, false);
    const Bytes expected = join({ { 0, 20, 0x04 }, Bytes(9, 0), be32(1000), be32(1300), //
        { 0, 20, 0x03 }, Bytes(9, 0), be32(1450), be32(1750) });
    EXPECT_EQ(two, expected);
    EXPECT_EQ(CDD2600Base::sessionDiscType(&toc, 1), 0x0B);
    EXPECT_EQ(CDD2600Base::sessionDiscType(&toc, 0), 0x03);

    // Three index marks and an ISRC on the audio track: 12 bytes more, the codes of the
    // country and owner, BCD pairs of year and serial.
    Toc marked;
    Track withMarks(audio);
    withMarks.appendIndexMark(MsfTime(75));
    withMarks.appendIndexMark(MsfTime(150));
    withMarks.appendIndexMark(MsfTime(225));
    ASSERT_EQ(withMarks.setIsrc("DEA120000017"), 0);
    marked.appendTrack(&data);
    marked.appendTrack(&withMarks);
    const Bytes list = CDD2600Base::sessionParameters(&marked, 0, false);
    ASSERT_EQ(list.size(), 52u);
    const Bytes second(list.begin() + 20, list.end());
    const Bytes expectedSecond = join({ { 0, 32, 0x83 }, { 20, 21, 17, 1, 2 }, { 0x00, 0x00, 0x01, 0x70 },
        be32(450), be32(525), be32(600), be32(675), be32(750) });
    EXPECT_EQ(second, expectedSecond);
    EXPECT_EQ(CDD2600Base::sessionDiscType(&marked, 0), 0x00);
}

TEST(CDD2600, WritesADiscThroughTheWriteSessionCommands)
{
    TempDir dir;
    Image image(dir, false, true);
    ASSERT_EQ(image.toc->setCatalog("1234567890123"), 0);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    VendorDrive sim(writeSessionChain(&ws), identity("PHILIPS", "CDD2600"), blank());
    CDD2600 driver(&sim.device(), 0);
    ASSERT_EQ(driver.setSimulate(false), 0);
    ASSERT_EQ(driver.speed(2), 0);

    LogCapture log;
    ASSERT_EQ(writeToc(driver, *image.toc), 0) << log.dump();

    // Speed, simulation and catalog went in through the vendor pages.
    EXPECT_EQ(ws->writeSpeed(), 2);
    EXPECT_FALSE(ws->simulation());
    const Bytes catalogPage = { 0x22, 0x08, 0x01, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30 };
    EXPECT_EQ(ws->catalogPage(), catalogPage);
    // The session was described for the next writable address (0 on a blank disc).
    EXPECT_EQ(ws->sessionParameters(), CDD2600Base::sessionParameters(image.toc.get(), 0, false));
    EXPECT_EQ(ws->sessionDiscType(), 0x00);

    // Every block from the lead-in start through the lead-out went out in address-less
    // WRITE(10)s of at most 27 blocks.
    long blocks = 0;
    for (const TraceEntry& e : sim.commands(0x2A)) {
        EXPECT_EQ(mmc_test::lbaOf(e), 0);
        EXPECT_LE(mmc_test::countOf(e), 27);
        EXPECT_EQ(e.dataOut, uint32_t(mmc_test::countOf(e)) * 2352);
        blocks += mmc_test::countOf(e);
    }
    const long leadIn = 450000 - MsfTime(97, 26, 66).blocks();
    EXPECT_EQ(blocks, leadIn + 150 + 750 + 6750);

    expectRecordedImage(sim, image, 2);
    const aspi::sim::Disc disc = sim.drive().disc();
    EXPECT_EQ(disc.sessions[0].mcn, "1234567890123");
    EXPECT_EQ(disc.tracks[1].isrc, "DEA120000017");

    // Catalog and ISRC read back through READ SUB-CHANNEL.
    Toc readBack;
    EXPECT_EQ(driver.readCatalog(&readBack, 0, 750), 1);
    EXPECT_EQ(readBack.catalogText(), "1234567890123");
    char isrc[13] = "untouched";
    EXPECT_EQ(driver.readIsrc(1, isrc), 0);
    EXPECT_STREQ(isrc, "untouched");
    EXPECT_EQ(driver.readIsrc(2, isrc), 0);
    EXPECT_STREQ(isrc, "DEA120000017");

    // The closed disc is refused next time.
    log.clear();
    EXPECT_EQ(driver.initDao(image.toc.get()), 1);
    EXPECT_TRUE(log.contains("Inserted medium is not appendable.", logERR)) << log.dump();
}

TEST(CDD2600, AppendsASecondSessionAtTheNextWritableAddress)
{
    TempDir dir;
    Image image(dir, false);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    VendorDrive sim(writeSessionChain(&ws), identity("PHILIPS", "CDD2600"), blank());
    CDD2600 driver(&sim.device(), 0);
    driver.setSimulate(false);
    driver.setMultiSession(true);
    image.toc->setDiscType(Toc::CD_ROM_XA);
    ASSERT_EQ(writeToc(driver, *image.toc), 0);
    EXPECT_EQ(ws->sessionDiscType(), 0x0B);

    // The open disc: its next session starts after the first one's lead-out and a lead-in.
    const DiskInfo* info = driver.diskInfo();
    EXPECT_FALSE(info->state.empty);
    ASSERT_TRUE(info->state.appendable);
    const long next = 750 + 6750 + 4500 + 150;
    EXPECT_EQ(info->thisSessionLba, next);
    EXPECT_EQ(info->sessionCount, 1);

    driver.setMultiSession(false);
    LogCapture log;
    ASSERT_EQ(writeToc(driver, *image.toc), 0) << log.dump();
    EXPECT_EQ(ws->sessionParameters(), CDD2600Base::sessionParameters(image.toc.get(), next, false));
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    EXPECT_TRUE(disc.closed);
    ASSERT_EQ(disc.tracks.size(), 4u);
    EXPECT_EQ(disc.tracks[2].number, 3);
    EXPECT_EQ(disc.tracks[2].start, next);
    EXPECT_EQ(disc.tracks[3].start, next + 450);
    const std::string data = TempDir::read(image.dataFile);
    const auto sector = sim.block(int(next) + 5);
    EXPECT_EQ(std::string(sector.begin() + 16, sector.begin() + 16 + 2048), data.substr(5 * 2048, 2048));
}

TEST(CDD2600, DiskInfoOfBlankAndRecordedDiscs)
{
    aspi::sim::WriteSessionCommands* ws = nullptr;
    {
        VendorDrive blankDrive(writeSessionChain(&ws), {}, blank());
        CDD2600 onBlank(&blankDrive.device(), 0);
        const DiskInfo* info = onBlank.diskInfo();
        EXPECT_TRUE(info->valid.empty && info->valid.appendable);
        EXPECT_TRUE(info->state.empty);
        EXPECT_TRUE(info->state.appendable);
        EXPECT_TRUE(info->valid.manufacturerId);
        EXPECT_EQ(info->manufacturerId, MsfTime(97, 26, 66));
        EXPECT_EQ(info->thisSessionLba, 0);
        EXPECT_FALSE(info->valid.capacity) << "READ CAPACITY of an empty disc says nothing";
    }

    // A recorded, closed disc: neither empty nor appendable, toc type from the raw toc.
    TempDir dir;
    AudioDisc audio;
    const std::string path = audio.write(dir);
    VendorDrive recorded(writeSessionChain(&ws), {}, path);
    CDD2600 onRecorded(&recorded.device(), 0);
    const DiskInfo* info = onRecorded.diskInfo();
    EXPECT_TRUE(info->valid.empty && info->valid.appendable);
    EXPECT_FALSE(info->state.empty);
    EXPECT_FALSE(info->state.appendable);
    EXPECT_EQ(info->lastTrackNr, 1);
    EXPECT_EQ(info->sessionCount, 1);
    EXPECT_EQ(info->diskTocType, 0x00);
    EXPECT_TRUE(info->valid.capacity);
    EXPECT_EQ(info->capacity, audio.end - 1);
}

TEST(CDD2600, SpeedLoadingAndReadingBackAudioAndData)
{
    TempDir dir;
    Image image(dir, false);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    VendorDrive sim(writeSessionChain(&ws), {}, blank());
    CDD2600 driver(&sim.device(), 0);

    struct SpeedCase {
        int asked, result, stored;
    };
    for (const SpeedCase& c :
        { SpeedCase { 0, 0, 0 }, SpeedCase { 1, 0, 1 }, SpeedCase { 5, 0, 2 }, SpeedCase { -1, 1, 2 } }) {
        EXPECT_EQ(driver.speed(c.asked), c.result) << c.asked;
        EXPECT_EQ(driver.currentSpeed(), c.stored) << c.asked;
    }

    EXPECT_EQ(driver.loadUnload(1), 0);
    EXPECT_TRUE(sim.drive().trayOpen());
    EXPECT_EQ(driver.loadUnload(0), 0);
    EXPECT_FALSE(sim.drive().trayOpen());

    driver.setSimulate(false);
    ASSERT_EQ(writeToc(driver, *image.toc), 0);

    // Audio comes back big-endian, as it went in.
    const std::string audio = TempDir::read(image.audioFile);
    std::vector<uint8_t> samples(size_t(3) * 2352);
    SubChannel** records = reinterpret_cast<SubChannel**>(1);
    ASSERT_EQ(driver.readSubChannels(TrackData::SUBCHAN_NONE, 450, 3, &records, samples.data()), 0);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(std::string(samples.begin(), samples.end()), audio.substr(0, samples.size()));

    // Data through 2340-byte blocks: a request running into the audio track's pre-gap is
    // shortened block by block until the drive accepts it.
    const std::string data = TempDir::read(image.dataFile);
    std::vector<uint8_t> user(size_t(10) * 2048);
    sim.drive().clearTrace();
    EXPECT_EQ(driver.readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 297, 10, user.data()), 3);
    EXPECT_EQ(std::string(user.begin(), user.begin() + 3 * 2048), data.substr(297 * 2048, 3 * 2048));
    std::vector<int> counts;
    for (const TraceEntry& e : sim.commands(0x28))
        counts.push_back(mmc_test::countOf(e));
    EXPECT_EQ(counts, (std::vector<int> { 10, 9, 8, 7, 6, 5, 4, 3 }));

    // A block of another mode ends the delivery; an unreadable one gives -2.
    EXPECT_EQ(driver.readTrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 0, 2, user.data()), 0);
    Fault bad;
    bad.kind = Fault::MediumError;
    bad.lba = 10;
    sim.drive().addFault(bad);
    EXPECT_EQ(driver.readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 8, 4, user.data()), -2);
}

TEST(RicohMP6200, WritesWithPage5)
{
    TempDir dir;
    Image image(dir, false);
    ASSERT_EQ(image.toc->setCatalog("1234567890123"), 0);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    VendorDrive sim(writeSessionChain(&ws, true), identity("RICOH", "MP6200"), blank());
    RicohMP6200 driver(&sim.device(), 0);
    driver.setSimulate(false);
    driver.setMultiSession(true);

    LogCapture log;
    ASSERT_EQ(writeToc(driver, *image.toc), 0) << log.dump();

    // Page 5 keeps the drive's write type, says multi-session and carries the catalog.
    unsigned char page[56] = {};
    ASSERT_EQ(driver.getModePage(0x05, page, sizeof page, nullptr, nullptr), 0);
    EXPECT_EQ(page[2] & 0x0F, 0x01);
    EXPECT_EQ(page[2] & 0x10, 0);
    EXPECT_EQ(page[3] >> 6, 3);
    EXPECT_EQ(page[16], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page) + 17, 13), "1234567890123");
    EXPECT_EQ(ws->sessionDiscType(), 0x08);

    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_FALSE(disc.closed);
    EXPECT_EQ(disc.tracks[1].start, 450);
}

TEST(RicohMP6200, RefusesAClosedDisc)
{
    TempDir dir;
    Image image(dir, false);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    LogCapture log;
    TempDir other;
    AudioDisc audio;
    VendorDrive closed(writeSessionChain(&ws, true), identity("RICOH", "MP6200"), audio.write(other));
    RicohMP6200 second(&closed.device(), 0);
    EXPECT_EQ(second.initDao(image.toc.get()), 1);
    EXPECT_TRUE(log.contains("Inserted medium is not appendable.", logERR)) << log.dump();
    EXPECT_TRUE(closed.commands(0xED).empty());
}

TEST(TaiyoYuden, WritesTheSessionAndChecksPregaps)
{
    TempDir dir;
    Image image(dir, false);
    aspi::sim::WriteSessionCommands* ws = nullptr;
    VendorDrive sim(taiyoChain(&ws), identity("T.YUDEN", "CD-WO EW-50"), blank());
    TaiyoYuden driver(&sim.device(), 0);
    driver.setSimulate(false);

    // Only capacity, maker code and rewritability come from the drive's own commands; the
    // disc information says whether the disc is empty and can be written.
    const DiskInfo* info = driver.diskInfo();
    EXPECT_TRUE(info->valid.manufacturerId);
    EXPECT_TRUE(info->valid.rewritable);
    EXPECT_TRUE(info->valid.empty && info->state.empty);
    EXPECT_TRUE(info->valid.appendable && info->state.appendable);

    LogCapture log;
    ASSERT_EQ(writeToc(driver, *image.toc), 0) << log.dump();
    expectRecordedImage(sim, image, 0);
    EXPECT_FALSE(log.contains("Shouldn't come here")) << log.dump();

    // The finalised disc is now refused.
    log.clear();
    EXPECT_EQ(driver.initDao(image.toc.get()), 1);
    EXPECT_TRUE(log.contains("Inserted medium is not appendable.", logERR)) << log.dump();

    // Tracks after the first without a pre-gap are warned about, one line each.
    Toc toc;
    for (int i = 0; i < 3; ++i) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        t.appendPiece(TrackData(uint64_t(300) * 588));
        toc.appendTrack(&t);
    }
    log.clear();
    EXPECT_EQ(driver.checkToc(&toc), 1);
    EXPECT_TRUE(log.contains("This is not fulfilled for following track(s): Track 2", logWARN)) << log.dump();
    EXPECT_EQ(log.lines.size(), 2u) << log.dump();
    EXPECT_EQ(log.lines.back().text, "Track 3");
}

TEST(CDD2600, TheEnginesDiscWriterRecordsThroughTheWriteSessionDrivers)
{
    // The engine's own pipeline (reader thread, ring buffer, writer) in front of the drivers.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        TempDir dir;
        Image image(dir, false);
        aspi::sim::WriteSessionCommands* ws = nullptr;
        VendorDrive sim(which == 2 ? taiyoChain(&ws) : writeSessionChain(&ws, which == 1), {}, blank());
        std::unique_ptr<CdrDriverCommon> driver;
        if (which == 0)
            driver = std::make_unique<CDD2600>(&sim.device(), 0);
        else if (which == 1)
            driver = std::make_unique<RicohMP6200>(&sim.device(), 0);
        else
            driver = std::make_unique<TaiyoYuden>(&sim.device(), 0);
        driver->setSimulate(false);
        cdrEngine engine(nullptr, nullptr, 0, 2);
        LogCapture log;
        ASSERT_EQ(engine.writeDiskAtOnce(image.toc.get(), driver.get(), 10, 0, 0, 0), 0) << log.dump();
        expectRecordedImage(sim, image, 0);
    }
}
