// A simulated drive's image file replaced in place by another disc's, or deleted, while the
// audio-CD burner writes to it: the burn ends with the drive's reason, never with success, and
// the other disc is left as it was.
#include "CantrelTestSupport.h"
#include "platform/aspi/sim/ImageFile.h"
#include "platform/win/DropFiles.h"
#include "testing/ShellCommands.h"

#include <filesystem>

using namespace cantrel_test;
using morvell_test::quote;
namespace fs = std::filesystem;

class CantrelDiscTakenOut : public CantrelFixture
{
};

TEST_F(CantrelDiscTakenOut, TheBurnEndsWithTheDrivesReason)
{
    // A closed audio disc's image (its description only).
    aspi::sim::Disc closed;
    std::string why, error;
    // The lead-in's -11634 is 97:26:66 as a sector: (97 * 60 + 26) * 75 + 66 = 438516, less 450150
    // for times from 90 minutes up.
    ASSERT_TRUE(
        aspi::sim::Disc::parse("media cdr\natip-lead-in 97:26:66\natip-lead-out 79:59:74\nclosed 1\n"
                               "session 1 lead-in=-11634 lead-out=900 lead-out-length=6750 disc-type=0 "
                               "complete=1\ntrack 1 session=1 control=0 mode=0 pregap=-150 start=0 end=900\n",
            closed, why))
        << why;
    // The copy is what the image is compared with at the end, apart from both files the cp
    // touches.
    const std::string other = files_.file("other.simcd"), kept = files_.file("kept.simcd");
    ASSERT_TRUE(aspi::sim::ImageFile::create(other, closed, error)) << error;
    fs::copy_file(other, kept);

    struct Case {
        const char* what;
        bool copied; // `cp other image`, else `rm image`
    } cases[] = { { "another disc's image copied over it", true }, { "the image deleted", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_.addDrive("cdr");
        // The first pass removes its drive, yet the second pass's drive is number 1: an index is
        // not reused.
        const size_t index = c.copied ? 0 : 1;
        const std::string image = sim_.imagePath(index);
        int writes = 0;
        sim_.drive(index).setCommandHook([&](const aspi::ScsiCommand& command) {
            // 0x2A is WRITE(10). Other commands return before the count goes up, so the change
            // happens once, at the twentieth write, with the burn under way.
            if (command.cdb[0] != 0x2A || ++writes != 20)
                return;
            // cp rewrites the existing file, so a descriptor already open on it sees the other
            // disc; remove takes only the name away.
            if (c.copied)
                ASSERT_EQ(std::system(("cp " + quote(other) + " " + quote(image)).c_str()), 0);
            else
                fs::remove(image);
        });
        AnsweringBoxes boxes([](const std::string& text) {
            return text.find("CD burning will be started?") != std::string::npos ? IDYES : 0;
        });
        CCantrelDlg& dlg = openMain();
        dlg.SendMessage(WM_DROPFILES,
            (WPARAM)platform::MakeDropFiles({ madeAudio("s16_44k_stereo.wav"),
                madeAudio("cbr_44k_stereo.mp3"), madeAudio("s16_44k_stereo.wav") }),
            0);
        ASSERT_EQ(dlg.List().GetItemCount(), 3);
        dlg.OnBurn();
        ASSERT_EQ(g_burnState, 1) << ::testing::PrintToString(boxes.texts());
        // The idle state alone is not enough: the box after the start question must have shown
        // too, as its text is checked below.
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0 && boxes.shown.size() >= 2; }));
        pump();
        // The hook refers to locals of this pass, so it is cleared before they go.
        sim_.drive(index).setCommandHook({});
        // With fewer writes the image was never changed, and an error would have another cause.
        EXPECT_GE(writes, 20);
        const auto texts = boxes.texts();
        ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[1].find("A disc is not present."), std::string::npos) << texts[1];
        if (c.copied) {
            EXPECT_EQ(std::system(("cmp -s " + quote(image) + " " + quote(kept)).c_str()), 0)
                << "the drive wrote into the other disc";
        }
        closeMain();
        sim_.removeDrive(index);
    }
}
