// A simulated drive's image file taken away or replaced by another disc's while the data-disc
// burner writes to it: the burn ends with the drive's reason, never with success, and the
// other disc is left as it was.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/ImageFile.h"

#include <cstdlib>
#include <filesystem>

using datadisc_test::Harness;
using datadisc_test::pumpUntil;
namespace fs = std::filesystem;

namespace
{

// The image of a closed disc of one data track (its description only).
void closedDisc(const std::string& path)
{
    aspi::sim::Disc disc;
    std::string why;
    ASSERT_TRUE(
        aspi::sim::Disc::parse("media cdr\natip-lead-in 97:26:66\natip-lead-out 79:59:74\nclosed 1\n"
                               "session 1 lead-in=-11634 lead-out=600 lead-out-length=6750 disc-type=0 "
                               "complete=1\ntrack 1 session=1 control=4 mode=1 pregap=-150 start=0 end=600\n",
            disc, why))
        << why;
    std::string error;
    ASSERT_TRUE(aspi::sim::ImageFile::create(path, disc, error)) << error;
}

} // namespace

TEST(TessalyDiscTakenOut, TheBurnEndsWithTheDrivesReason)
{
    struct Case {
        const char* what;
        bool replaced; // another disc's image moved over it, else deleted
    } cases[] = { { "the image deleted", false }, { "another disc's image moved over it", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.localFile("big.bin", std::string(3 << 20, '\x42'));
        h.addLocal(h.dir.file("big.bin"));
        const std::string image = h.sim.imagePath(0), other = h.dir.file("other.simcd"),
                          kept = h.dir.file("kept.simcd");
        closedDisc(other);
        fs::copy_file(other, kept);
        int writes = 0;
        h.sim.drive(0).setCommandHook([&](const aspi::ScsiCommand& command) {
            if (command.cdb[0] != 0x2A || ++writes != 20)
                return;
            if (c.replaced)
                fs::rename(other, image);
            else
                fs::remove(image);
        });
        h.boxes.answer(IDYES);
        h.dlg.OnBurn();
        ASSERT_EQ(g_burnState, 1);
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
        h.sim.drive(0).setCommandHook({});
        EXPECT_GE(writes, 20);
        const auto texts = h.boxTexts();
        ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts[0], "Do you want to start burn?");
        EXPECT_NE(texts[1].find("A disc is not present."), std::string::npos) << texts[1];
        if (c.replaced) {
            EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + kept + "'").c_str()), 0)
                << "the drive wrote into the other disc";
        } else {
            EXPECT_FALSE(fs::exists(image)) << "the drive made a new image";
        }
    }
}
