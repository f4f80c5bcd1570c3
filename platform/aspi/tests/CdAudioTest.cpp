// The "cdaudio" device over a simulated drive: READ TOC of a recorded, a blank and a missing disc.
#include "platform/aspi/CdAudio.h"

#include "platform/aspi/sim/SimDrive.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace aspi;
using namespace aspi::sim;

namespace
{

// Runs the cdaudio provider against one simulated drive at target 2, LUN 0 of the only adapter,
// hence the name "0:2:0". Each test starts with a blank disc from SetUp(); record() turns it into
// a closed two-track disc. The tables are then read from the provider directly, and one position
// also through the MCI commands.
class CdAudioOverAspi : public ::testing::Test
{
protected:
    testing_support::TempDir dir;
    std::shared_ptr<SimDevice> drive;
    std::shared_ptr<platform::CdAudioProvider> provider;

    void SetUp() override
    {
        std::string error;
        drive = makeDrive(
            dir.file("disc.simcd"), DriveOptions(), "cdr", std::make_shared<ManualClock>(), error);
        ASSERT_TRUE(drive) << error;
        // Every call builds a new Manager around the same shared drive, so a disc saved or a tray
        // opened later in a test is what the provider sees.
        provider = cdAudioOverAspi([this] {
            std::vector<Adapter> adapters(1);
            adapters[0].targets[{ 2, 0 }] = drive;
            return std::make_unique<Manager>(std::move(adapters));
        });
    }

    // A closed disc: a data track at block 0 and an audio track at 14120, lead-out at 26850.
    void record()
    {
        // Starting from the drive's own disc keeps the medium's ATIP, which supplies the lead-in
        // start.
        Disc disc = drive->disc();
        Session session;
        session.leadIn = disc.atip.leadInStart;
        session.leadOut = 26850;
        disc.sessions = { session };
        Track data;
        data.control = 4;
        data.mode = 1;
        data.end = 14120;
        Track audio;
        audio.number = 2;
        // 150 blocks before the start at 14120, the usual two seconds at 75 blocks a second.
        audio.pregap = 13970;
        audio.start = 14120;
        audio.end = 26850;
        disc.tracks = { data, audio };
        disc.closed = true;
        ASSERT_TRUE(drive->saveDisc(disc));
    }
};

TEST_F(CdAudioOverAspi, ReadsTheTableOfContentsOfTheDisc)
{
    record();
    EXPECT_EQ(provider->Devices(), std::vector<std::string> { "0:2:0" });
    platform::CdAudioToc toc;
    // The empty name leaves the choice of drive to the provider, and there is only one here.
    ASSERT_EQ(provider->ReadToc("", &toc), 0u);
    ASSERT_EQ(toc.tracks.size(), 2u);
    EXPECT_EQ(toc.tracks[0].lba, 0u);
    EXPECT_FALSE(toc.tracks[0].audio);
    EXPECT_EQ(toc.tracks[1].lba, 14120u);
    EXPECT_TRUE(toc.tracks[1].audio);
    EXPECT_EQ(toc.leadOutLba, 26850u);

    // Through the MCI device: the audio track's absolute start.
    auto previous = platform::SetCdAudioProvider(provider);
    // The MCI commands use a process-wide provider, so the previous one is kept and put back at
    // the end.
    MCI_OPEN_PARMS open {};
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = "0:2:0";
    ASSERT_EQ(
        mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)),
        0u);
    MCI_STATUS_PARMS status {};
    status.dwItem = MCI_STATUS_POSITION;
    status.dwTrack = 2;
    EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK,
                  reinterpret_cast<DWORD_PTR>(&status)),
        0u);
    // Absolute time counts the 150 blocks before block 0: 14120 + 150 = 14270 = 3 * 4500 + 10 * 75
    // + 20, so 3:10:20.
    EXPECT_EQ(status.dwReturn, DWORD_PTR(MCI_MAKE_MSF(3, 10, 20)));
    mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
    platform::SetCdAudioProvider(previous);
}

TEST_F(CdAudioOverAspi, TellsNoDiscFromNoDrive)
{
    platform::CdAudioToc toc;
    EXPECT_EQ(provider->ReadToc("", &toc), MCIERR_DEVICE_NOT_READY); // a blank disc
    drive->setTrayOpen(true);
    EXPECT_EQ(provider->ReadToc("0:2:0", &toc), MCIERR_DEVICE_NOT_READY);
    // A name without a drive behind it is an invalid name as long as other drives exist; with no
    // drive at all, the error below is "not installed".
    EXPECT_EQ(provider->ReadToc("0:3:0", &toc), MCIERR_INVALID_DEVICE_NAME);
    auto none = cdAudioOverAspi([] { return std::make_unique<Manager>(std::vector<Adapter>()); });
    EXPECT_TRUE(none->Devices().empty());
    EXPECT_EQ(none->ReadToc("", &toc), MCIERR_DEVICE_NOT_INSTALLED);
}

} // namespace
