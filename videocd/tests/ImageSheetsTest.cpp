// Sheets burnt with "Burn from image file", chosen in the real file dialog: what is refused and
// why, CD-TEXT as a player reads it, a BIN that ends in part of a block, a hidden track in the
// first pre-gap. The discs are exported by simdisc and read by cd-info.
#include "DiscJudges.h"
#include "MorvellTestSupport.h"
#include "testing/ShellCommands.h"
#include "testing/drive/SimAspi.h"
#include "testing/gui/FileDialogs.h"

#include <filesystem>

namespace
{

using namespace morvell_test;
namespace fs = std::filesystem;

class ImageSheets : public ProgramFixture
{
protected:
    struct Burnt {
        std::vector<platform::ScriptedMessageBoxes::Box> boxes;
        std::string disc; // the recorded disc exported as CUE/BIN, empty when nothing was recorded
    };
    // A burn of the sheet `image` chosen in the file dialog onto a blank CD-R (questions
    // answered Cancel): the boxes it showed, and the disc.
    Burnt burn(const std::string& image)
    {
        testing_support::SimAspi sim;
        sim.addDrive("cdr");
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        auto dlg = openMain();
        bool answered = false;
        gui_test::onNextFileDialog([&](QFileDialog* files) {
            gui_test::typeFileName(files, QString::fromStdString(image));
            answered = gui_test::pressFileDialogButton(files);
        });
        sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
        EXPECT_TRUE(answered);
        pumpUntil([&] { return !boxes.boxes().empty(); }, 120000);
        EXPECT_TRUE(pumpUntil([&] { return dlg->IsWindowEnabled() && !dlg->WriteDialog(); }));
        pump();
        closeMain(dlg);
        Burnt burnt;
        burnt.boxes = boxes.boxes();
        if (!sim.drive(0).disc().tracks.empty()) {
            burnt.disc = out_.file("disc.cue");
            exportDisc(sim.imagePath(0), burnt.disc);
        }
        return burnt;
    }
    static std::vector<std::string> textsOf(const Burnt& burnt)
    {
        std::vector<std::string> t;
        for (const auto& b : burnt.boxes)
            t.push_back(b.text);
        return t;
    }
    static std::string binOf(const std::string& cue) { return cue.substr(0, cue.size() - 4) + ".bin"; }
    TempDir out_;
};

// Every sheet the engine refuses is refused in the box the user sees, naming the sheet, the
// line and the reason; nothing is recorded and no retry is offered.
TEST_F(ImageSheets, ARefusedSheetNamesItsLineAndTheReason)
{
    out_.write("x.bin", patternedBin(1500));
    out_.write("odd.bin", patternedBin(750) + std::string(1001, '\1'));
    const std::string head = "FILE \"x.bin\" BINARY\n";
    struct Case {
        const char* what;
        std::string sheet;
        std::string said; // after "Burn S/VCD failured!\n" and the sheet's path
    } cases[] = {
        { "frames of 75", head + "TRACK 01 AUDIO\nINDEX 01 00:05:75\n", ":3: Illegal fraction field: 75" },
        { "a time without frames", head + "TRACK 01 AUDIO\nINDEX 01 00:00\n",
            ":4: syntax error at \"EOF\" missing :" }, // the end lies after the last line feed
        { "a track without a mode", head + "TRACK 01\nINDEX 01 00:00:00\n",
            ":3: syntax error at \"INDEX\" missing { Audio Mode1_2048 Mode1_2352 Mode2_2336 Mode2_2352 }" },
        { "starts out of order",
            head + "TRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n",
            ":5: Invalid start offset for track 2." },
        { "a text CD-TEXT cannot carry", head + "TRACK 01 AUDIO\nTITLE \"日本語\"\nINDEX 01 00:00:00\n",
            ":3: TITLE \"日本語\" holds characters CD-TEXT cannot hold: 日本語 (CD-TEXT is written in ISO "
            "8859-1, Western European letters)." },
        { "audio ending in part of a sample", "FILE \"odd.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
            ":3: Length of bin file \"" + out_.file("odd.bin")
                + "\" is not a multiple of block size: the 1001 bytes after its last whole block are no "
                  "whole number of audio samples (4 bytes each)." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cue = out_.write("x.cue", c.sheet);
        const Burnt burnt = burn(cue);
        ASSERT_EQ(burnt.boxes.size(), 1u) << ::testing::PrintToString(textsOf(burnt));
        EXPECT_EQ(burnt.boxes[0].text, "Burn S/VCD failured!\n" + cue + c.said);
        EXPECT_EQ(burnt.boxes[0].type & MB_TYPEMASK, (UINT)MB_OK) << "no retry that cannot succeed";
        EXPECT_TRUE(burnt.disc.empty()) << "the blank was written";
    }
}

// Sheets saved by a Windows editor: CD-TEXT in UTF-8, a byte-order mark first. A player reads
// the texts as they were typed (cd-info reads them from the disc, which simdisc exports), and a
// track without a title has none, not the album's.
TEST_F(ImageSheets, SheetsSavedAsUtf8BurnWithTheirTexts)
{
    out_.write("x.bin", patternedBin(1125));
    const std::string cue = out_.write("x.cue",
        "PERFORMER \"Die Band\"\r\nTITLE \"Album\"\r\nFILE \"x.bin\" BINARY\r\n"
        "  TRACK 01 AUDIO\r\n    TITLE \"Café Müller\"\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    TITLE \"Grüße aus Köln\"\r\n    SONGWRITER \"Ünal\"\r\n    INDEX 01 "
        "00:05:00\r\n"
        "  TRACK 03 AUDIO\r\n    INDEX 01 00:10:00\r\n");
    const Burnt burnt = burn(cue);
    ASSERT_EQ(textsOf(burnt), std::vector<std::string> { "Burn S/VCD success!" });
    ASSERT_FALSE(burnt.disc.empty());
    const std::map<std::string, std::string> expected
        = { { "0 PERFORMER", "Die Band" }, { "0 TITLE", "Album" }, { "1 PERFORMER", "Die Band" },
              { "1 TITLE", "Café Müller" }, { "2 PERFORMER", "Die Band" }, { "2 SONGWRITER", "Ünal" },
              { "2 TITLE", "Grüße aus Köln" }, { "3 PERFORMER", "Die Band" } };
    EXPECT_EQ(cdInfoTexts(burnt.disc), expected) << TempDir::read(burnt.disc);
    EXPECT_TRUE(TempDir::read(binOf(burnt.disc)) == TempDir::read(out_.file("x.bin"))) << "the audio differs";

    // A cue sheet and a toc file that start with a byte-order mark (SWAP: the BIN's samples are
    // little-endian, as BINARY says).
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& image :
        { out_.write("y.cue", bom + "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"),
            out_.write("y.toc", bom + "CD_DA\nTRACK AUDIO\nFILE \"x.bin\" SWAP 0 00:15:00\n") }) {
        const Burnt other = burn(image);
        EXPECT_EQ(textsOf(other), std::vector<std::string> { "Burn S/VCD success!" }) << image;
        EXPECT_TRUE(TempDir::read(binOf(other.disc)) == TempDir::read(out_.file("x.bin"))) << image;
    }
}

// A BIN of 750 blocks and 1,000 bytes: the disc holds every byte, the last block completed with
// silence, and the final message says so.
TEST_F(ImageSheets, ABinEndingInPartOfABlockIsBurntWholeAndSaidSo)
{
    const std::string source = patternedBin(750) + patternedBin(1).substr(0, 1000);
    const std::string bin = out_.write("tail.bin", source);
    const std::string cue
        = out_.write("tail.cue", "FILE \"tail.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    const Burnt burnt = burn(cue);
    EXPECT_EQ(textsOf(burnt),
        std::vector<std::string> { "Burn S/VCD success!\n\nLength of bin file \"" + bin
            + "\" is not a multiple of block size: its last 1000 bytes were written as the last block of "
              "track "
              "1, completed with 1352 bytes of silence." });
    ASSERT_FALSE(burnt.disc.empty());
    const std::string disc = TempDir::read(binOf(burnt.disc));
    ASSERT_EQ(disc.size(), size_t(751) * 2352);
    EXPECT_TRUE(disc.compare(0, source.size(), source) == 0);
    EXPECT_TRUE(disc.substr(source.size()) == std::string(1352, '\0')) << "the last block ends in silence";
}

// A hidden track in track 1's pre-gap (INDEX 00 at the start of the BIN): the disc holds it, and
// simdisc exports it as the sheet gave it, audio and times.
TEST_F(ImageSheets, AHiddenTrackInTheFirstPregapIsExportedExactly)
{
    const std::string source = patternedBin(1500);
    out_.write("hidden.bin", source);
    const std::string cue = out_.write("hidden.cue",
        "FILE \"hidden.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:04:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n");
    const Burnt burnt = burn(cue);
    ASSERT_EQ(textsOf(burnt), std::vector<std::string> { "Burn S/VCD success!" });
    ASSERT_FALSE(burnt.disc.empty());
    const std::string exported = TempDir::read(binOf(burnt.disc));
    EXPECT_EQ(exported.size(), source.size());
    EXPECT_TRUE(exported == source) << "the export differs from the BIN burnt";
    EXPECT_EQ(cdInfoStarts(burnt.disc), cdInfoStarts(cue));
    const std::string sheet = TempDir::read(burnt.disc);
    EXPECT_NE(
        sheet.find("  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:04:00\n"), std::string::npos)
        << sheet;
    EXPECT_NE(
        sheet.find("  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n"), std::string::npos)
        << sheet;
}

} // namespace
