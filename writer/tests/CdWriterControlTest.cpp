/*
 * Drives the control through its public calls with no recorder selected: unit conversion, the
 * values properties start with, the disc layout and the audio track list. The layout test follows
 * one layout from empty to filled and back to empty, so its steps depend on each other: each size
 * it expects rests on the edits before it. Both listing calls report through a callback that runs
 * inside the call, and the handlers call back into the control to show that this does not disturb
 * the listing under way. Sizes and times are counted in sectors until a conversion call turns them
 * into bytes or text.
 */
#include "writer/CdWriterControl.h"
#include "writer/WriterUnits.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

using namespace writer;
using namespace writer_test;
namespace fs = std::filesystem;

TEST(WriterUnits, BytesSaturateAndTimesReadMinutesAndSeconds)
{
    // Unit 1 counts 2048-byte blocks and unit 0 counts 2352-byte ones: 300 * 2048 = 614400 and
    // 1000 * 2352 = 2352000. 1048575 * 2048 = 2147481600 is the last amount that fits a 32-bit
    // LONG; one block more is held at 2147483647. Negative amounts keep their sign and are held at
    // INT32_MIN, and unit 7 gives 0.
    struct Bytes {
        LONG amount, unit, bytes;
    } bytes[] = {
        { 0, 1, 0 },
        { 300, 1, 614400 },
        { 1048575, 1, 2147481600 },
        { 1048576, 1, 2147483647 }, // 2 GiB
        { 3600000, 1, 2147483647 },
        { 1000000, 0, 2147483647 },
        { 1000, 0, 2352000 },
        { -5, 1, -10240 },
        { INT32_MIN, 1, INT32_MIN },
        { 100, 7, 0 },
    };
    for (const Bytes& b : bytes)
        EXPECT_EQ(ConvertToBytes(b.amount, b.unit), b.bytes) << b.amount << " of " << b.unit;
    // 75 sectors make a second and the rest is dropped: 75 * 61 + 74 is 61 whole seconds, "01:01".
    // Minutes may need three digits, and a negative length reads as zero.
    struct Time {
        LONG sectors;
        const char* text;
    } times[] = {
        { 0, "00:00" },
        { 74, "00:00" },
        { 75, "00:01" },
        { 75 * 61 + 74, "01:01" },
        { 75 * 60 * 80, "80:00" },
        { 75 * 60 * 100 + 75 * 9, "100:09" },
        { -300, "00:00" },
    };
    for (const Time& t : times)
        EXPECT_EQ(FormatTime(t.sectors), t.text) << t.sectors;
}

TEST(CdWriterControl, PropertiesStartAsTheBurnersExpect)
{
    CdWriterControl control;
    EXPECT_EQ(control.GetVolumeLabel(), "New Disk");
    EXPECT_EQ(control.GetCloseDisc(), TRUE);
    EXPECT_EQ(control.GetBoolOption9(), TRUE);
    EXPECT_EQ(control.GetTextOption16(), "");
    EXPECT_EQ(control.GetTrackCount(), 0);
    EXPECT_EQ(control.GetTotalTime(), 0);
    EXPECT_EQ(control.GetLayoutSize(), 0);
    // A flag given as any non-zero number reads back as exactly TRUE, not as the 7 passed in.
    control.SetBoolOption2(7);
    EXPECT_EQ(control.GetBoolOption2(), TRUE);
    control.SetVolumeLabel("Backup");
    EXPECT_EQ(control.isoSettings(1234).volumeLabel, "Backup");
    EXPECT_EQ(control.isoSettings(1234).startBlock, 1234u);
    // PrepareWrite records the intent and nothing else.
    EXPECT_EQ(control.PrepareWrite(TRUE), TRUE);
    EXPECT_EQ(control.GetPrepared(), TRUE);
}

TEST(CdWriterControl, LayoutCallsListSizeAndMakeIsoFiles)
{
    testing_support::TempDir dir;
    CdWriterControl control;
    std::string big = dir.write("big.bin", content(1 << 20, 3));
    std::vector<std::string> seen;
    control.onLayoutEntryListed = [&](const LayoutEntry& e) {
        seen.push_back(e.path);
        // Listing again and editing from inside the handler is allowed.
        if (e.folder) {
            // Adds to the very folder being reported, then lists it; the nested call reaches this
            // handler with a file, so the recursion ends there.
            control.AddLayoutFile((e.path + "\\copy.bin").c_str(), big.c_str());
            control.ListLayoutFolder(e.path.c_str());
        }
    };
    // An empty layout gives no image, and no file may be left under the name asked for.
    EXPECT_EQ(control.CreateIsoImage(dir.file("empty.iso").c_str()), FALSE);
    EXPECT_FALSE(fs::exists(dir.file("empty.iso")));
    // A null local path makes a folder here, while AddLayoutTree refuses one.
    EXPECT_EQ(control.AddLayoutFile("\\A", nullptr), TRUE);
    EXPECT_EQ(control.AddLayoutFile("\\big.bin", big.c_str()), TRUE);
    EXPECT_EQ(control.AddLayoutTree("\\T", nullptr), FALSE);
    EXPECT_EQ(control.LayoutPathExists("\\A"), TRUE);
    EXPECT_EQ(control.ListLayoutFolder("\\"), TRUE);
    // The copy stands between the two top entries because the nested listing ran before the outer
    // one went on.
    EXPECT_EQ(seen, (std::vector<std::string> { "\\A", "\\A\\copy.bin", "\\big.bin" }));
    EXPECT_EQ(control.ListLayoutFolder("\\big.bin"), FALSE);
    EXPECT_EQ(control.GetLayoutFileCount(), 2);
    EXPECT_EQ(control.GetLayoutFolderCount(), 1);

    // The same file at two paths is stored once.
    LONG size = control.GetLayoutSize();
    EXPECT_GE(size, LONG(kMinDataTrackBlocks));
    // Two stored copies would need 2 MiB for their data alone, so a size below that shows the data
    // is shared.
    EXPECT_LT(control.ConvertToBytes(size, 1), 2 * (1 << 20));
    EXPECT_EQ(control.CreateIsoImage(dir.file("layout.iso").c_str()), TRUE);
    EXPECT_EQ(fs::file_size(dir.file("layout.iso")), size_t(size) * 2048);
    // Cached until the layout changes.
    fs::resize_file(big, 3 << 20);
    EXPECT_EQ(control.GetLayoutSize(), size);
    // The size the layout recorded counts, not what the file became (writing it would fail).
    control.RemoveLayoutItem("\\A");
    EXPECT_LE(control.GetLayoutSize(), size);
    control.AddLayoutFile("\\more.bin", dir.write("more.bin", std::string(1 << 20, 'm')).c_str());
    EXPECT_GT(control.GetLayoutSize(), size);
    control.RemoveLayoutItem("\\more.bin");
    control.RemoveLayoutItem("\\big.bin");
    // An empty layout has size 0, not the least length of a data track.
    EXPECT_EQ(control.GetLayoutSize(), 0);
}

TEST(CdWriterControl, TracksAreListedWithTheirLengthsAndStarts)
{
    testing_support::TempDir dir;
    CdWriterControl control;
    std::string wav = std::string(AUDIO_MADE_DIR) + "/s16_44k_stereo.wav";
    EXPECT_EQ(control.InsertTrack(wav.c_str(), 1), TRUE);
    // Inserting at position 1 again moves the first track to 2. Position 5 is then refused because
    // it would leave a gap after two tracks.
    EXPECT_EQ(control.InsertTrack(wav.c_str(), 1), TRUE);
    EXPECT_EQ(control.InsertTrack(nullptr, 3), FALSE);
    EXPECT_EQ(control.InsertTrack(wav.c_str(), 5), FALSE);
    std::vector<TrackListing> seen;
    int depth = 0;
    control.onTrackListed = [&](const TrackListing& t) {
        // Only calls of the outer listing are recorded; `depth` also stops the nested one from
        // listing again without end.
        if (depth == 0)
            seen.push_back(t);
        ++depth;
        if (depth == 1)
            control.ListTracks(); // a nested listing is harmless
        --depth;
    };
    control.ListTracks();
    ASSERT_EQ(seen.size(), 2u);
    // Each copy takes 300 sectors, 4 seconds, so the second starts at 300 and the total of 600
    // reads "00:08".
    EXPECT_EQ(seen[1].startSector, 300u);
    EXPECT_EQ(seen[1].index, 2);
    EXPECT_EQ(control.GetTotalTime(), 600);
    EXPECT_EQ(control.FormatTime(control.GetTotalTime()), "00:08");
    EXPECT_EQ(control.RemoveTrack(2), TRUE);
    EXPECT_EQ(control.GetTrackCount(), 1);
}
