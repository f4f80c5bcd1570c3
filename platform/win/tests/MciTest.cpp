// The "cdaudio" device over a scripted provider and over the Linux CD-ROM calls.
#include "platform/win/Mci.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// Answers from public fields that a test may change between commands, so one open device can meet
// an error, an empty disc and a good disc in turn.
class ScriptedDisc : public platform::CdAudioProvider
{
public:
    std::vector<std::string> devices { "/dev/sr0" };
    platform::CdAudioToc toc;
    MCIERROR error = 0;
    std::vector<std::string> asked; // the device of every read

    std::vector<std::string> Devices() override { return devices; }
    MCIERROR ReadToc(const std::string& device, platform::CdAudioToc* out) override
    {
        // Noted before the error check, so failed reads count as well. On an error `*out` stays
        // untouched.
        asked.push_back(device);
        if (!error)
            *out = toc;
        return error;
    }
};

// Installs a scripted disc for one test and puts the previous provider back.
class Mci : public ::testing::Test
{
protected:
    // The fixture and the installed provider share this object, so changes a test makes here are
    // seen by the next read.
    std::shared_ptr<ScriptedDisc> disc = std::make_shared<ScriptedDisc>();
    std::shared_ptr<platform::CdAudioProvider> previous;

    // SetCdAudioProvider hands back the provider it replaces. TearDown also runs when an ASSERT
    // leaves the test early, so the scripted disc does not stay behind for other tests.
    void SetUp() override { previous = platform::SetCdAudioProvider(disc); }
    void TearDown() override { platform::SetCdAudioProvider(previous); }

    // Opens by type name, and by drive only when `element` is given. `*id` is written on failure
    // too; it is then 0 unless the command filled it in.
    MCIERROR open(MCIDEVICEID* id, const char* type = "cdaudio", const char* element = nullptr)
    {
        MCI_OPEN_PARMS parms {};
        parms.lpstrDeviceType = type;
        parms.lpstrElementName = element;
        DWORD_PTR flags = MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | (element ? MCI_OPEN_ELEMENT : 0);
        MCIERROR error = mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms));
        *id = parms.wDeviceID;
        return error;
    }

    // Track 0 means no track: MCI_TRACK is left out and the question concerns the whole disc.
    // `*result` is overwritten even when the command fails.
    static MCIERROR status(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR* result)
    {
        MCI_STATUS_PARMS parms {};
        parms.dwItem = item;
        parms.dwTrack = track;
        DWORD_PTR flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
        MCIERROR error = mciSendCommand(id, MCI_STATUS, flags, reinterpret_cast<DWORD_PTR>(&parms));
        *result = parms.dwReturn;
        return error;
    }

    static void close(MCIDEVICEID id) { EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u); }
};

DWORD msf(int m, int s, int f)
{
    return MCI_MAKE_MSF(m, s, f);
}

TEST_F(Mci, ReportsAbsolutePositionsLengthsAndTrackTypes)
{
    // A data track at block 0, audio at 3:08:20 (14120) and the lead-out at 5:58:00 (26850).
    disc->toc.tracks = { { 0, false }, { 14120, true } };
    disc->toc.leadOutLba = 26850;
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(&id), 0u);
    MCI_SET_PARMS set {};
    set.dwTimeFormat = MCI_FORMAT_MSF;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)), 0u);

    DWORD_PTR r = 0;
    ASSERT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &r), 0u);
    EXPECT_EQ(r, 2u);
    // A second has 75 frames, and positions start two seconds (150 frames) after block 0. Block
    // 14120 is 188 * 75 + 20, or 3:08:20, so track 2 starts at 3:10:20. To the lead-out there are
    // 26850 - 14120 = 12730 frames, or 2:49:55, and one less gives 2:49:54. Track 1 runs the full
    // 14120 frames up to track 2.
    struct Row {
        DWORD track;
        DWORD type, position, length;
    } rows[] = {
        { 1, MCI_CDA_TRACK_OTHER, msf(0, 2, 0), msf(3, 8, 20) },
        // The last track is one frame short of the lead-out.
        { 2, MCI_CDA_TRACK_AUDIO, msf(3, 10, 20), msf(2, 49, 54) },
    };
    for (const Row& row : rows) {
        ASSERT_EQ(status(id, MCI_CDA_STATUS_TYPE_TRACK, row.track, &r), 0u);
        EXPECT_EQ(r, row.type) << row.track;
        ASSERT_EQ(status(id, MCI_STATUS_POSITION, row.track, &r), 0u);
        EXPECT_EQ(r, row.position) << row.track;
        ASSERT_EQ(status(id, MCI_STATUS_LENGTH, row.track, &r), 0u);
        EXPECT_EQ(r, row.length) << row.track;
    }
    // The unpacking macros must give back the three parts that msf() packed.
    EXPECT_EQ(MCI_MSF_MINUTE(rows[1].position), 3);
    EXPECT_EQ(MCI_MSF_SECOND(rows[1].position), 10);
    EXPECT_EQ(MCI_MSF_FRAME(rows[1].position), 20);
    // The disc is read once per open device; the default drive is asked for by "".
    EXPECT_EQ(disc->asked, std::vector<std::string> { "" });
    close(id);
}

TEST_F(Mci, RefusesWhatItCannotAnswer)
{
    disc->toc.tracks = { { 0, true } };
    disc->toc.leadOutLba = 9000;
    MCIDEVICEID id = 0;
    EXPECT_EQ(open(&id, "waveaudio"), MCIERR_INVALID_DEVICE_NAME);
    // The type name matches in any case, and the element becomes the device name passed to
    // ReadToc, as `asked` shows below.
    ASSERT_EQ(open(&id, "CDAudio", "/dev/sr1"), 0u);
    DWORD_PTR r = 0;
    // The disc has one track, so track 2 is out of range. A position without a track is refused as
    // unsupported instead.
    EXPECT_EQ(status(id, MCI_STATUS_POSITION, 2, &r), MCIERR_OUTOFRANGE);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION, 0, &r), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_WAIT, 0), MCIERR_NULL_PARAMETER_BLOCK);
    MCI_SET_PARMS set {};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
        MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(mciSendCommand(id, 0x0806 /* play */, 0, 0), MCIERR_UNRECOGNIZED_COMMAND);
    // A single read served both position questions; the refused commands caused no further one.
    EXPECT_EQ(disc->asked, std::vector<std::string> { "/dev/sr1" });
    close(id);
    // Closing ends the id, so a question and a second close both fail.
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &r), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(Mci, PassesOnTheDrivesErrorsAndRetriesAfterThem)
{
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(&id), 0u);
    DWORD_PTR r = 0;
    // The same id is used throughout. A failed or empty read must not be remembered, or the good
    // disc set further down would never be seen.
    disc->error = MCIERR_DEVICE_NOT_READY;
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &r), MCIERR_DEVICE_NOT_READY);
    disc->error = 0; // a disc without tracks is no disc either
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &r), MCIERR_DEVICE_NOT_READY);
    disc->toc.tracks = { { 0, true } };
    disc->toc.leadOutLba = 75;
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &r), 0u);
    EXPECT_EQ(r, 1u);
    close(id);

    // Without a drive the open itself fails, whereas a drive without a disc opens and fails only
    // when asked about it.
    disc->devices.clear();
    EXPECT_EQ(open(&id), MCIERR_DEVICE_NOT_INSTALLED);
}

TEST(LinuxCdrom, FindsTheDrivesAndRefusesWhatIsNoDrive)
{
    testing_support::TempDir dev;
    // The provider takes the device folder as an argument, so a temporary folder can play the part
    // of /dev.
    auto empty = platform::LinuxCdromProvider(dev.path().string());
    platform::CdAudioToc toc;
    EXPECT_TRUE(empty->Devices().empty());
    EXPECT_EQ(empty->ReadToc("", &toc), MCIERR_DEVICE_NOT_INSTALLED);

    // Only "sr" followed by digits counts as a drive, which drops "srx", "sda" and "sr". The order
    // is by number: sorted as text, "sr10" would come before "sr2".
    for (const char* name : { "sr10", "sr2", "sr0", "srx", "sda", "sr" })
        dev.write(name, "");
    auto provider = platform::LinuxCdromProvider(dev.path().string());
    std::vector<std::string> expected { dev.file("sr0"), dev.file("sr2"), dev.file("sr10") };
    EXPECT_EQ(provider->Devices(), expected);
    // Files and character devices that are no CD-ROM drive, and names that do not exist.
    EXPECT_EQ(provider->ReadToc("", &toc), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(provider->ReadToc("/dev/null", &toc), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(provider->ReadToc(dev.file("missing"), &toc), MCIERR_INVALID_DEVICE_NAME);
}

} // namespace
