// TOC2WAVE: names, album folder, the WAV files (checked with soxi), the pre-gap of the next
// track, the track choice and the input dialog with their refused inputs, the overwrite
// question, and failures.
#include "ScriptedDialogs.h"
#include "engine/dialogs/EngineDialogs.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TrackData.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/wav/AudioEncoder.h"
#include "platform/win/MessageBox.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using wav_test::ScriptedDialogs;
using wav_test::Step;
namespace fs = std::filesystem;

namespace
{

// Bytes in one block of CD audio: 588 stereo samples of 4 bytes, 588 * 4 = 2352. The toc texts
// below count audio in samples, the file sizes count it in bytes.
constexpr size_t kBlock = 2352;

// Repeatable pseudo-random bytes: the same seed gives the same data, and a longer run begins with
// the shorter one. Different seeds let a comparison tell one track's data from another's.
std::string pattern(size_t bytes, unsigned seed)
{
    std::string out(bytes, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after very
        // few steps.
        out[i] = char(x >> 16);
    }
    return out;
}

// Big-endian samples as the toc holds them, in the little-endian order of a WAV file.
std::string littleEndian(std::string bytes)
{
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Builds the CD_TEXT block of one track. The texts go in unescaped, so they must hold no quotes or
// backslashes. An empty performer still writes its PERFORMER entry.
std::string cdText(const std::string& title, const std::string& performer)
{
    return "CD_TEXT { LANGUAGE 0 { TITLE \"" + title + "\" PERFORMER \"" + performer + "\" } }\n";
}

// An audio disc: track 1 of 20 blocks, track 2 of 160 blocks of which the first 150 are its
// pre-gap; optional CD-TEXT for the disc and both tracks.
struct AudioDisc {
    // Holds the toc, the raw files and the output folder together, so each AudioDisc starts with
    // an empty output folder.
    testing_support::TempDir dir;
    std::string one = pattern(20 * kBlock, 1);
    std::string two = pattern(160 * kBlock, 2);
    std::string tocPath;
    std::string out; // the base folder of the WAV files

    explicit AudioDisc(bool withCdText = true, const std::string& discTitle = "Harbour Songs",
        const std::string& discPerformer = "Various Artists")
    {
        dir.write("one.raw", one);
        dir.write("two.raw", two);
        std::string toc = "CD_DA\n";
        if (withCdText)
            toc += "CD_TEXT { LANGUAGE_MAP { 0 : EN } LANGUAGE 0 { TITLE \"" + discTitle + "\" PERFORMER \""
                + discPerformer + "\" } }\n";
        toc += "TRACK AUDIO\n";
        if (withCdText)
            toc += cdText("Fog", "The Keepers");
        toc += "FILE \"one.raw\" 0 " + std::to_string(20 * 588) + "\n";
        toc += "TRACK AUDIO\n";
        if (withCdText)
            toc += cdText("Tide", "");
        // START gives the pre-gap as minutes:seconds:blocks. At 75 blocks a second, 00:02:00 is
        // 150 blocks, which leaves 10 of the 160 after index 1.
        toc += "FILE \"two.raw\" 0 " + std::to_string(160 * 588) + "\nSTART 00:02:00\n";
        tocPath = dir.write("disc.toc", toc);
        out = (dir.path() / "out").string();
        fs::create_directory(out);
    }
};

// A TOC2WAVE job on an engine object of the test's thread.
struct WaveJob {
    testing_support::LogCapture log;
    cdrEngine engine { nullptr, nullptr, 0, 2 };
    CdrJob job;
    std::string toc;
    std::string base;

    WaveJob(const std::string& tocPath, const std::string& basePath)
        : toc(tocPath)
        , base(basePath)
    {
        job.operation = TOC2WAVE;
        // The job points into this struct's own strings, so a WaveJob must not be copied or moved
        // once built.
        job.tocFile = toc.data();
        job.dataFile = base.data();
        job.verbosity = 2;
        job.force = 1; // the tracks are shorter than a disc allows
    }
    int run() { return engine.Main(&job); }
};

// Error output is merged in, so a missing tool or a bad file shows up as text in the failed
// comparison. The path is put in single quotes and must contain none itself.
std::string soxi(const std::string& option, const std::string& path)
{
    std::string command = "soxi " + option + " '" + path + "' 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return "(no soxi)";
    char line[256] = {};
    std::string out;
    while (std::fgets(line, sizeof line, p))
        out += line;
    pclose(p);
    // The trailing line end goes, so that results compare with plain numbers such as "44100".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting makes the list comparable with a literal
    // one.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The table pins these rules: a slash becomes a dash, an underscore a space, and the other
// characters barred from file names are dropped. Leading blanks go but a trailing one stays, and a
// NUL ends the name. "." and ".." become empty since they name folders, and "_.." shows that this
// is decided after the trimming.
TEST(CleanTrackName, Table)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        { "__Side A/B: one_two ", "Side A-B one two " },
        { "  _ lead", "lead" },
        { "/start", "-start" },
        { ":?*\"<>|x", "x" },
        { "a\\b", "ab" },
        { std::string("ab\0cd", 5), "ab" },
        { "   ", "" },
        { "", "" },
        { ".", "" },
        { "..", "" },
        { "_..", "" },
        { "../etc", "..-etc" },
        { "...x", "...x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanTrackName(c.in), c.out) << c.in;
}

// Follows one job from the dialog's texts through the folder and file names to the bytes of both
// files.
TEST(WavExtraction, EveryTrackOfACdTextDiscWithTheNextTracksPregap)
{
    AudioDisc disc;
    ScriptedDialogs dialogs({ Step { {}, 1 } }); // OK with the initial "0": all tracks
    WaveJob job(disc.tocPath, disc.out);
    ASSERT_EQ(job.run(), 0) << job.log.dump();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    const wav_test::Dialog& d = dialogs.shown[0];
    EXPECT_EQ(d.caption, "Found 2 Audio-Tracks. Which track do you want to extract?");
    ASSERT_TRUE(d.item(engine_dialogs::kTrackListId));
    // The list joins performer and title with " / ", the file name with " - ". Track 2 has an
    // empty performer, so its title stands alone in both.
    EXPECT_EQ(d.item(engine_dialogs::kTrackListId)->text, "  1 : 01_The Keepers / Fog\r\n  2 : 02_Tide\r\n");
    ASSERT_TRUE(d.item(-1));
    EXPECT_EQ(d.item(-1)->text, "Select '0' to extract them all [0-2] :");
    EXPECT_EQ(d.item(engine_dialogs::kTrackNumberId)->text, "0");
    EXPECT_EQ(d.focused, engine_dialogs::kTrackNumberId);

    // "Various Artists" names the folder after the title alone.
    const std::string folder = disc.out + "/Harbour Songs";
    ASSERT_EQ(filesIn(disc.out), std::vector<std::string> { "Harbour Songs" });
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string> { "01_The Keepers - Fog.wav", "02_Tide.wav" }));

    // Track 1 takes the 150 pre-gap blocks of track 2; track 2 starts at its index 1.
    const std::string first = folder + "/01_The Keepers - Fog.wav";
    const std::string second = folder + "/02_Tide.wav";
    const std::string a = testing_support::TempDir::read(first);
    const std::string b = testing_support::TempDir::read(second);
    // Track 1 has 20 + 150 = 170 blocks, so 44 + 170 * 2352 = 399884 bytes; track 2 has 160 - 150
    // = 10, so 23564. These checks must stop the test on failure, because substr(44) below throws
    // on a shorter string.
    ASSERT_EQ(a.size(), 44 + 170 * kBlock);
    ASSERT_EQ(b.size(), 44 + 10 * kBlock);
    // Compared as a truth value, so a mismatch does not print hundreds of kilobytes of samples.
    EXPECT_TRUE(a.substr(44) == littleEndian(disc.one + disc.two.substr(0, 150 * kBlock)));
    EXPECT_TRUE(b.substr(44) == littleEndian(disc.two.substr(150 * kBlock)));

    uint8_t header[44];
    // The size passed is that of the sample data in bytes, without the 44 header bytes.
    waveHeader(header, uint32_t(170 * kBlock));
    EXPECT_EQ(a.substr(0, 44), std::string(reinterpret_cast<char*>(header), 44));
    // An outside reader agrees: 44.1 kHz, 2 channels, 16 bits, every sample there.
    EXPECT_EQ(soxi("-r", first), "44100");
    EXPECT_EQ(soxi("-c", first), "2");
    EXPECT_EQ(soxi("-b", first), "16");
    // Here the unit is samples per channel: 170 * 588 = 99960.
    EXPECT_EQ(soxi("-s", first), std::to_string(170 * 588));
    EXPECT_EQ(soxi("-s", second), std::to_string(10 * 588));

    EXPECT_TRUE(job.log.contains("Start of WAVE_ENCODE", logDEBUG));
    EXPECT_TRUE(job.log.contains("Starting write of <02_Tide.wav>", logINFO));
    EXPECT_TRUE(job.log.contains("End of WAVE_ENCODE", logDEBUG));
}

// The number typed is a position among the audio tracks, not a toc number: with a data track
// first, 2 selects toc track 3, and 3 is refused although the toc has a track 3.
TEST(WavExtraction, TheTrackChoiceRefusesMissingAndTooLargeNumbers)
{
    // Data, audio, audio: the second audio track is toc track 3.
    testing_support::TempDir dir;
    dir.write("data.bin", pattern(30 * 2048, 3));
    dir.write("a.raw", pattern(5 * kBlock, 4));
    dir.write("b.raw", pattern(6 * kBlock, 5));
    const std::string toc = dir.write("mixed.toc",
        "CD_ROM\nTRACK MODE1\nDATAFILE \"data.bin\" " + std::to_string(30 * 2048)
            + "\nTRACK AUDIO\nFILE \"a.raw\" 0 " + std::to_string(5 * 588)
            + "\nTRACK AUDIO\nFILE \"b.raw\" 0 " + std::to_string(6 * 588) + "\n");
    platform::ScriptedMessageBoxes boxes;
    // One dialog takes all three steps. The empty text and "3" each bring up a warning and leave
    // it open; "2" closes it.
    ScriptedDialogs dialogs({ Step { { { engine_dialogs::kTrackNumberId, "" } }, 1 },
        Step { { { engine_dialogs::kTrackNumberId, "3" } }, 1 },
        Step { { { engine_dialogs::kTrackNumberId, "2" } }, 1 } });
    WaveJob job(toc, dir.path().string());
    ASSERT_EQ(job.run(), 0) << job.log.dump();

    const auto shown = boxes.boxes();
    // One box for each refused entry, and none for the accepted one.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "Be sure your entered value is smaller/equal to 2.");
        EXPECT_EQ(box.caption, "Validation Error");
    }
    EXPECT_EQ(
        dialogs.shown[0].item(engine_dialogs::kTrackListId)->text, "  1 : track_02\r\n  2 : track_03\r\n");
    // The file is named after the toc track, not the position chosen. Without CD-TEXT it lies
    // directly in the base folder.
    EXPECT_TRUE(fs::exists(dir.file("track_03.wav")));
    EXPECT_FALSE(fs::exists(dir.file("track_02.wav")));
    EXPECT_EQ(fs::file_size(dir.file("track_03.wav")), 44 + 6 * kBlock);

    // Cancel writes nothing and is no failure.
    fs::remove(dir.file("track_03.wav"));
    // This host sits on top of the first one and is destroyed before it, so the hosts are put back
    // in the right order.
    ScriptedDialogs cancel({ Step { {}, 2 } });
    WaveJob again(toc, dir.path().string());
    EXPECT_EQ(again.run(), 0);
    EXPECT_FALSE(fs::exists(dir.file("track_03.wav")));
}

// Yes replaces the file, No skips that track and the job still succeeds, and Cancel ends the whole
// job with 1.
TEST(WavExtraction, TheOverwriteQuestion)
{
    struct Case {
        int answer;
        int result;
        bool replaced;
        const char* line;
    } cases[] = {
        { IDYES, 0, true, "Finished writing <track_01.wav>" },
        { IDNO, 0, false, "Skipping track #1." },
        { IDCANCEL, 1, false, "Encoding canceled." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Without CD-TEXT the files are called track_NN.wav and go straight into the base folder,
        // where the earlier file is waiting.
        AudioDisc disc(false);
        const std::string existing = disc.out + "/track_01.wav";
        {
            std::FILE* f = std::fopen(existing.c_str(), "wb");
            std::fputs("an earlier file", f);
            std::fclose(f);
        }
        // The case's answer is for the first box; the IDYES after it is there for a further one.
        platform::ScriptedMessageBoxes boxes({ c.answer, IDYES });
        ScriptedDialogs dialogs({ Step { {}, 1 } });
        WaveJob job(disc.tocPath, disc.out);
        EXPECT_EQ(job.run(), c.result) << job.log.dump();
        ASSERT_GE(boxes.boxes().size(), 1u);
        const auto box = boxes.boxes()[0];
        EXPECT_EQ(box.text, "<" + existing + ">\nDo you want to overwrite this file?");
        EXPECT_EQ(box.caption, "File Exists");
        // MB_DEFBUTTON2 makes No the default, so a stray Enter key keeps the existing file.
        EXPECT_EQ(box.type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(box.owner, nullptr);
        // Size alone tells the two apart: the earlier file has 15 bytes, the new one 44 + 170 *
        // 2352 = 399884.
        EXPECT_EQ(fs::file_size(existing) == 44 + 170 * kBlock, c.replaced);
        EXPECT_TRUE(job.log.contains(c.line)) << job.log.dump();
        // No answer stops the other track, except Cancel.
        EXPECT_EQ(fs::exists(disc.out + "/track_02.wav"), c.answer != IDCANCEL);
    }
}

// The folder is performer and title joined by an underscore, or whichever of them is left.
// "Various Artists" is dropped in any letter case, and both parts are cleaned like track names:
// "a/b" with ".." gives "a-b". If nothing is left, no folder is made.
TEST(WavExtraction, TheAlbumFolder)
{
    struct Case {
        std::string performer, title, folder; // empty folder: the files go into the base
    } cases[] = {
        { "The Keepers", "Fog Songs", "The Keepers_Fog Songs" },
        { "The Keepers", "", "The Keepers" },
        { "", "Fog Songs", "Fog Songs" },
        { "VARIOUS artists", "Fog", "Fog" },
        { "..", "", "" },
        { "", "..", "" },
        { "a/b", "..", "a-b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.performer + "|" + c.title);
        AudioDisc disc(true, c.title, c.performer);
        // The test owns the Toc and the encoder gets a bare pointer to it. Declared first, the Toc
        // outlives the encoder.
        std::unique_ptr<Toc> toc(Toc::read(disc.tocPath.c_str()));
        ASSERT_TRUE(toc);
        testing_support::LogCapture log;
        AudioEncoder encoder(toc.get(), (disc.out + "/").c_str());
        ASSERT_EQ(encoder.Init(), 0) << log.dump();
        // basePath() ends in a slash with or without an album folder; the log line checked below
        // names the same path without it.
        const std::string expected = c.folder.empty() ? disc.out + "/" : disc.out + "/" + c.folder + "/";
        EXPECT_EQ(encoder.basePath(), expected);
        // Init() alone creates the folder, before any track is written.
        EXPECT_EQ(filesIn(disc.out),
            c.folder.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.folder });
        EXPECT_TRUE(
            log.contains("Using <" + expected.substr(0, expected.size() - 1) + "> as basepath", logDEBUG))
            << log.dump();
    }
}

// Each block sets up its own failure. The blocks share the disc, and its output folder must still
// be empty when the third one checks it.
TEST(WavExtraction, FailuresFailTheJobAndLeaveNoPartialFile)
{
    AudioDisc disc(false);
    {
        // The base folder must exist and be a folder.
        ScriptedDialogs dialogs({ Step { {}, 1 }, Step { {}, 1 } });
        WaveJob missing(disc.tocPath, disc.out + "/nowhere");
        EXPECT_EQ(missing.run(), 1);
        EXPECT_TRUE(
            missing.log.contains("Entered basepath doesn't exist : <" + disc.out + "/nowhere>", logERR));
        EXPECT_TRUE(missing.log.contains("Initialisation of Encoder failed", logDEBUG));
        const std::string file = disc.dir.write("plain", "x");
        WaveJob notFolder(disc.tocPath, file);
        EXPECT_EQ(notFolder.run(), 1);
        EXPECT_TRUE(notFolder.log.contains("\"" + file + "\" is not a directory.", logERR));
    }
    {
        // No audio track, no dialog.
        testing_support::TempDir dir;
        dir.write("data.bin", pattern(10 * 2048, 6));
        const std::string toc = dir.write("data.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"data.bin\" 20480\n");
        // With an empty script a dialog would be cancelled but still recorded, so the empty shown
        // list proves that none was opened.
        ScriptedDialogs dialogs({});
        WaveJob job(toc, dir.path().string());
        EXPECT_EQ(job.run(), 1);
        EXPECT_TRUE(job.log.contains("No Audio-Tracks has been found in this TOC.", logERR));
        EXPECT_TRUE(dialogs.shown.empty());
    }
    {
        // Without a dialog host the choice cannot be made.
        WaveJob job(disc.tocPath, disc.out);
        // The hosts of the blocks above are gone by now, so no script answers the dialog.
        EXPECT_EQ(job.run(), 1);
        EXPECT_TRUE(fs::is_empty(disc.out));
    }
    {
        // Audio data that ends early: the earlier file stays as it was, nothing partial is left.
        std::unique_ptr<Toc> toc(Toc::read(disc.tocPath.c_str()));
        ASSERT_TRUE(toc);
        const std::string existing = disc.out + "/track_02.wav";
        {
            std::FILE* f = std::fopen(existing.c_str(), "wb");
            std::fputs("good", f);
            std::fclose(f);
        }
        // The toc was read while the file was whole and still counts 160 blocks. Track 2 starts at
        // block 150, so 5 of its 10 blocks can be read before the data runs out.
        fs::resize_file(disc.dir.file("two.raw"), 155 * kBlock);
        testing_support::LogCapture log;
        // Yes allows the overwrite, and even so the earlier file must survive the failed encoding.
        platform::ScriptedMessageBoxes boxes({ IDYES });
        AudioEncoder encoder(toc.get(), disc.out.c_str());
        ASSERT_EQ(encoder.Init(), 0);
        EXPECT_EQ(encoder.Encode(0, 2), 1);
        EXPECT_TRUE(log.contains("Cannot read audio data.", logERR)) << log.dump();
        EXPECT_TRUE(log.contains("Finished writing <track_02.wav> with errors.", logWARN));
        EXPECT_TRUE(log.contains("Encoding of track 2 failed.", logERR));
        EXPECT_EQ(testing_support::TempDir::read(existing), "good");
        // The listing would also reveal a temporary file left beside the earlier one.
        EXPECT_EQ(filesIn(disc.out), std::vector<std::string> { "track_02.wav" });
    }
}

// Checks the bounds rules on their own first, then the same rules through the dialog.
TEST(InputDialog, BoundsWarningsAndAnswers)
{
    using namespace engine_dialogs;
    struct Case {
        bool number;
        // Bounds on the value of a number or on the length of a string; -1 means no bound on that
        // side. Thus 2 to 4 refuses "abcde" for its 5 characters, and 99999999999, too big for 32
        // bits, must be refused and not wrap round to a small number.
        int min, max;
        std::string text;
        bool accepted;
        std::string warning;
    } cases[] = {
        { true, 0, 3, "", false, "Be sure your entered value is between 0 and 3." },
        { true, 0, 3, "4", false, "Be sure your entered value is between 0 and 3." },
        { true, 0, 3, "3", true, "Be sure your entered value is between 0 and 3." },
        { true, 2, -1, "1", false, "Be sure your entered value is greater/equal to 2." },
        { true, -1, 5, "99999999999", false, "Be sure your entered value is smaller/equal to 5." },
        { true, -1, -1, "", true, "" },
        { false, 2, 4, "abcde", false,
            "Be sure your entered string is at least 2 chars long but no longer than 4 chars." },
        { false, 2, -1, "a", false, "Be sure your entered string is at least 2 chars long" },
        { false, -1, 3, "abc", true, "Be sure your entered string is not longer than 3 chars," },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inputAccepted(c.text, c.number, c.min, c.max), c.accepted);
        // The warning depends on the bounds alone, so accepted texts have one in the table too.
        EXPECT_EQ(inputBoundsWarning(c.number, c.min, c.max), c.warning);
    }

    // Through the dialog: the match choice of the CDDB client.
    platform::ScriptedMessageBoxes boxes;
    // The first dialog uses three steps, refusing "" and "7" and taking "2". The fourth step
    // cancels the second dialog.
    ScriptedDialogs dialogs({ Step { { { kInputId, "" } }, 1 }, Step { { { kInputId, "7" } }, 1 },
        Step { { { kInputId, "2" } }, 1 }, Step { {}, 2 } });
    int value = -1;
    EXPECT_EQ(inputDialog(&value, nullptr, nullptr, "1. one\r\n2. two", 0, 2, true,
                  "Select match, 0 for none [0-2]?"),
        1);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "Be sure your entered value is between 0 and 2.");
    // This reference ends with the next inputDialog call, which adds to shown and may move its
    // entries; later checks index shown again.
    const wav_test::Dialog& d = dialogs.shown[0];
    EXPECT_EQ(d.caption, "Select match, 0 for none [0-2]?");
    EXPECT_EQ(d.item(kMessageId)->text, "1. one\r\n2. two");
    // The field starts at "0" although value held -1 before the call.
    EXPECT_EQ(d.item(kInputId)->text, "0");
    EXPECT_TRUE(d.item(kInputId)->style & kEsNumber);

    std::string text = "unchanged";
    // With no bounds and no prompt the caption falls back to a default. Cancel returns 2 and must
    // leave the caller's text alone.
    EXPECT_EQ(inputDialog(&text, nullptr, nullptr, "", -1, -1, false, nullptr), 2); // Cancel
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(dialogs.shown[1].caption, "Enter a value");
    EXPECT_EQ(dialogs.shown[1].item(kInputId)->text, "");
    // A null destination gives -1, distinct from 1 for OK and 2 for Cancel.
    EXPECT_EQ(inputDialog(nullptr, nullptr, nullptr, "", 0, 1, true, nullptr), -1);
}

TEST(WaveHeader, AWrittenHeaderReadsBackAndTruncatedOnesAreRefused)
{
    testing_support::TempDir dir;
    uint8_t header[44];
    // 8 stereo samples of 4 bytes make 32 data bytes, matching the 32 bytes appended below and the
    // 8 samples read back.
    waveHeader(header, 8 * 4);
    const std::string file = std::string(reinterpret_cast<char*>(header), 44) + std::string(32, '\x11');
    testing_support::LogCapture log;
    uint64_t headerLength = 0, samples = 0;
    ASSERT_EQ(TrackData::waveLength(dir.write("full.wav", file).c_str(), 0, &headerLength, &samples), 0);
    EXPECT_EQ(headerLength, 44u);
    EXPECT_EQ(samples, 8u);
    // The cuts fall at an empty file, after the RIFF mark, after the WAVE mark, after the format
    // chunk's own header, after its body, and one byte short of the full 44.
    for (size_t cut : { 0, 4, 12, 20, 36, 43 }) {
        SCOPED_TRACE(cut);
        // Set again for each cut, so that any write to it by a failing call is noticed.
        samples = 12345;
        EXPECT_NE(
            TrackData::waveLength(dir.write("cut.wav", file.substr(0, cut)).c_str(), 0, nullptr, &samples),
            0);
        EXPECT_EQ(samples, 12345u); // nothing made up
    }
}
