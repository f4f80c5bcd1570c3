// The table of contents through the "cdaudio" device and the disc id, checked against libdiscid.
#include "labelapp/tracks/CddbClient.h"

#include "platform/win/Mci.h"

#include <gtest/gtest.h>

#include <discid/discid.h>

#include <random>

namespace
{

DWORD discIdOf(const std::vector<int>& frames)
{
    CCddbToc toc;
    for (int f : frames)
        toc.Add(CCddbMsf::FromFrames(f));
    return CCddbClient::ComputeDiscId(toc);
}

std::string hex(DWORD id)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", id);
    return text;
}

TEST(CddbDiscId, EqualsLibdiscidsFreedbIdOnRandomDiscs)
{
    std::mt19937 random(20240551);
    for (int round = 0; round < 1000; ++round) {
        const int tracks = std::uniform_int_distribution<int>(1, 99)(random);
        // The first track anywhere from 0:02:00 to beyond a minute; tracks of 4 s or more, the
        // whole disc within 80 minutes.
        std::vector<int> frames { std::uniform_int_distribution<int>(150, 150 + 75 * 90)(random) };
        const int longest = 75 * 4700 / tracks;
        for (int t = 1; t <= tracks; ++t)
            frames.push_back(frames.back() + std::uniform_int_distribution<int>(300, longest)(random));
        std::vector<int> offsets { frames.back() };
        offsets.insert(offsets.end(), frames.begin(), frames.end() - 1);

        DiscId* disc = discid_new();
        ASSERT_TRUE(discid_put(disc, 1, tracks, offsets.data())) << discid_get_error_msg(disc);
        EXPECT_EQ(hex(discIdOf(frames)), discid_get_freedb_id(disc)) << tracks;
        discid_free(disc);
    }
}

TEST(CddbDiscId, SumsTheDigitsOfEveryStartAndCountsTheLengthInSeconds)
{
    // 0:02:00 and 3:10:20, lead-out 6:00:00: digit sums 2 + 10, 358 seconds, 2 tracks.
    CCddbToc toc;
    toc.Add(CCddbMsf(0, 2, 0));
    toc.Add(CCddbMsf(3, 10, 20));
    toc.Add(CCddbMsf(6, 0, 0));
    EXPECT_EQ(CCddbClient::ComputeDiscId(toc), 0x0c016602u);
    EXPECT_EQ(CCddbClient::ComputeDiscId(CCddbToc()), 0u);
}

class ScriptedDrive : public platform::CdAudioProvider
{
public:
    platform::CdAudioToc toc;
    MCIERROR error = 0;
    std::vector<std::string> Devices() override { return { "/dev/sr0", "/dev/sr1" }; }
    MCIERROR ReadToc(const std::string&, platform::CdAudioToc* out) override
    {
        *out = toc;
        return error;
    }
};

class CddbToc : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedDrive> drive = std::make_shared<ScriptedDrive>();
    std::shared_ptr<platform::CdAudioProvider> previous;
    void SetUp() override { previous = platform::SetCdAudioProvider(drive); }
    void TearDown() override { platform::SetCdAudioProvider(previous); }
};

TEST_F(CddbToc, ReadsAbsoluteStartsAndTheLeadOut)
{
    // One track of 2:00:00 from 0:02:00: the lead-out is 0:02:00 + 2:00:00 + 1 frame.
    drive->toc.tracks = { { 0, true } };
    drive->toc.leadOutLba = 9001;
    CCddbClient client;
    CCddbToc toc;
    ASSERT_TRUE(client.ReadTOC(toc));
    ASSERT_EQ(toc.GetSize(), 2);
    EXPECT_EQ(toc[0].Frames(), 150);
    EXPECT_EQ(toc[1].m_nMinutes, 2);
    EXPECT_EQ(toc[1].m_nSeconds, 2);
    EXPECT_EQ(toc[1].m_nFrames, 1);
    EXPECT_EQ(client.m_nLastError, 0);

    // A data track first: one audio track is enough, and every track counts in the id.
    drive->toc.tracks = { { 0, false }, { 14120, true } };
    drive->toc.leadOutLba = 26850;
    ASSERT_TRUE(client.ReadTOC(toc, "/dev/sr1"));
    ASSERT_EQ(toc.GetSize(), 3);
    EXPECT_EQ(toc[1].Frames(), 14270);
    EXPECT_EQ(toc[2].Frames(), 27000);
    DWORD id = 0;
    ASSERT_TRUE(client.GetDiscId(id));
    EXPECT_EQ(id, 0x0c016602u);

    CStringArray drives;
    drives.Add("stale");
    CCddbClient::ListCdromDrives(drives);
    ASSERT_EQ(drives.GetSize(), 2);
    EXPECT_EQ(drives[1].str(), "/dev/sr1");
}

TEST_F(CddbToc, FailsWithoutAnAudioTrackOrADisc)
{
    CCddbClient client;
    CCddbToc toc;
    toc.Add(CCddbMsf(1, 2, 3));
    drive->toc.tracks = { { 0, false }, { 5000, false } };
    drive->toc.leadOutLba = 9000;
    EXPECT_FALSE(client.ReadTOC(toc));
    EXPECT_EQ(client.m_nLastError, 0);
    EXPECT_EQ(toc.GetSize(), 0);

    drive->error = MCIERR_DEVICE_NOT_READY;
    EXPECT_FALSE(client.ReadTOC(toc));
    EXPECT_EQ(client.m_nLastError, MCIERR_DEVICE_NOT_READY);
    DWORD id = 7;
    EXPECT_FALSE(client.GetDiscId(id));
    EXPECT_EQ(id, 7u);
}

} // namespace
