/*
 * Records sessions on simulated drives and checks what can be got back from the image files,
 * through the library calls and through the simdisc program. The usual path is makeDrive,
 * recordSession, release of the drive, then opening the image and exporting or reading it, because
 * an image that is open for writing cannot be opened that way twice. Exported sheets are judged by
 * an outside reader, cd-info, or by their exact text, and sectors by comparing bytes. Other tests
 * damage an image on purpose and expect a reason, with the files left alone. The codec tests work
 * on single 2352-byte sectors without any image.
 */
#include "platform/aspi/sim/CueExport.h"
#include "platform/aspi/tests/SimSupport.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/wait.h>

using namespace simtest;
using testing_support::TempDir;

namespace
{

// One row of the track list. The defaulted comparison covers all four fields, so a vector of rows
// can be compared in one EXPECT_EQ, and the stream operator makes a mismatch readable.
struct ListedTrack {
    int number;
    int lsn;
    std::string type;
    std::string copy;
    bool operator==(const ListedTrack&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ListedTrack& t)
{
    return os << t.number << " " << t.lsn << " " << t.type << " copy " << t.copy;
}

// The track list that cd-info (libcdio) reads from a CUE/BIN pair.
std::vector<ListedTrack> cdInfoTracks(const std::string& cue, std::string& all)
{
    // The sheet's path goes to the shell inside single quotes, so it must not hold one itself.
    // Error output is merged in, so that a failed run explains itself in the test's message.
    std::string command
        = "cd-info --no-header --no-device-info --no-cddb --no-vcd --no-ioctl --no-analyze -c '" + cue
        + "' 2>&1";
    // When popen fails the pointer is null: the loop does not run, pclose is not called, and the
    // caller gets an empty list that fails its comparison.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<ListedTrack> tracks;
    std::array<char, 512> line;
    bool inList = false;
    while (pipe && fgets(line.data(), line.size(), pipe.get())) {
        all += line.data();
        std::string l = line.data();
        // Rows count only after this heading, since earlier lines of the output could happen to
        // fit the same pattern.
        if (l.find("CD-ROM Track List") != std::string::npos) {
            inList = true;
            continue;
        }
        int number, lsn;
        char msf[16], type[16], green[16], copy[16] = "";
        // Four fields reach as far as the type, which is all a row must have. The copy column may
        // be absent, which is why it starts out empty. For the lead-out, number 170, that column
        // is dropped whatever it holds, so the expected rows can leave it blank.
        if (inList
            && std::sscanf(l.c_str(), " %d: %15s %d %15s %15s %15s", &number, msf, &lsn, type, green, copy)
                >= 4)
            tracks.push_back({ number, lsn, type, number == 170 ? "" : copy });
    }
    return tracks;
}

} // namespace

TEST(Export, CdInfoReadsTheExportedDiscAsRecorded)
{
    struct Case {
        const char* name;
        TestSession session;
        std::vector<ListedTrack> expected;
    };
    // Start addresses add up from the lengths and pre-gaps: audio fills 0 to 599, data starts at
    // 600 + 150 = 750, the copyable track at 750 + 300 + 150 = 1200, and the lead-out at 1200 +
    // 450 = 1650. The expected list below holds these sums, so a changed length must be carried
    // over there.
    TestSession mixed;
    TestTrack audio;
    audio.length = 600;
    audio.indexes = { 200 };
    audio.isrc = "DEA123456789";
    TestTrack data;
    data.control = 4;
    data.form = 0x10;
    data.pregap = 150;
    data.length = 300;
    TestTrack copyable;
    // Control 2 permits copying, and this is the one track for which cd-info must answer "yes" in
    // the copy column.
    copyable.control = 2;
    copyable.pregap = 150;
    copyable.length = 450;
    mixed.tracks = { audio, data, copyable };
    mixed.mcn = "4006381333931";

    TestSession xa; // the layout of a Video CD: an XA data track and MPEG tracks
    TestTrack iso;
    iso.control = 4;
    iso.form = 0x20;
    iso.length = 450;
    TestTrack mpeg = iso;
    mpeg.pregap = 150;
    mpeg.length = 900;
    // The same sum gives 450 + 150 = 600 for the second track, 600 + 900 + 150 = 1650 for the
    // third and 1650 + 900 = 2550 for the lead-out.
    xa.tracks = { iso, mpeg, mpeg };
    xa.sessionFormat = 0x20;

    const Case cases[] = {
        { "audio, data and a copyable audio track", mixed,
            { { 1, 0, "audio", "no" }, { 2, 750, "data", "no" }, { 3, 1200, "audio", "yes" },
                { 170, 1650, "leadout", "" } } },
        { "Video CD layout", xa,
            { { 1, 0, "XA", "no" }, { 2, 600, "XA", "no" }, { 3, 1650, "XA", "no" },
                { 170, 2550, "leadout", "" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string error;
        auto drive = makeDrive(dir.file("disc.simcd"), {}, "cdr", std::make_shared<ManualClock>(), error);
        ASSERT_TRUE(drive) << error;
        ASSERT_EQ(recordSession(*drive, c.session).sk(), "GOOD");
        // The drive has to let go of the image first, because opening it for writing is refused
        // while it is in use.
        drive.reset();
        auto image = ImageFile::open(dir.file("disc.simcd"), error);
        ASSERT_TRUE(image) << error;
        ASSERT_TRUE(exportCueBin(*image, dir.file("disc.cue"), dir.file("disc.bin"), error)) << error;
        // A BIN name the sheet could not quote is refused, and nothing is written.
        std::string quoted;
        EXPECT_FALSE(exportCueBin(*image, dir.file("q.cue"), dir.file("say \"cheese\".bin"), quoted));
        EXPECT_NE(quoted.find("double quote"), std::string::npos) << quoted;
        EXPECT_FALSE(std::filesystem::exists(dir.file("q.cue")));

        std::string output;
        EXPECT_EQ(cdInfoTracks(dir.file("disc.cue"), output), c.expected) << output;
        // Just the first case sets a catalogue number; the other has nothing to look for.
        if (!c.session.mcn.empty()) {
            EXPECT_NE(output.find("Media Catalog Number (MCN): " + c.session.mcn), std::string::npos)
                << output;
        }
        // The BIN holds the recorded sectors themselves.
        std::string bin = TempDir::read(dir.file("disc.bin"));
        // The first track starts at address 0, so block 10 lies at byte 10 * 2352 = 23520 of the
        // BIN. Only the first 2352 bytes of the image's block are compared, as that is all the BIN
        // keeps of each one.
        uint8_t block[ImageFile::kBlock];
        ASSERT_TRUE(image->read(10, block));
        EXPECT_EQ(bin.compare(10 * 2352, 2352, std::string(reinterpret_cast<char*>(block), 2352)), 0);
    }
}

// TITLE packs of block 0 holding `texts` (the disc's, then one per track) back to back, each
// ended by a zero byte, with their CRCs.
std::vector<uint8_t> titlePacks(const std::vector<std::string>& texts)
{
    std::string run;
    std::vector<int> trackAt; // the track whose text holds each byte
    for (size_t t = 0; t < texts.size(); ++t) {
        // The zero is added as a character, so it counts in the length and an empty text still
        // takes one byte. Each new byte is then marked with the current track by the resize.
        run += texts[t] + '\0';
        trackAt.resize(run.size(), int(t));
    }
    std::vector<uint8_t> packs;
    // A pack has 4 header bytes, 12 text bytes and 2 CRC bytes, and its header names the track of
    // its first text byte. "Disc", an 11-letter title, "Two" and an empty text make 5 + 12 + 4 + 1
    // = 22 bytes, hence two packs: the first starts in text 0, the second at byte 12, which still
    // belongs to text 1.
    for (size_t at = 0, sequence = 0; at < run.size(); at += 12, ++sequence) {
        uint8_t pack[18] = { 0x80, uint8_t(trackAt[at]), uint8_t(sequence), 0 };
        // The last pack may have fewer than 12 bytes left; the rest stays zero from the
        // initialiser. In the example it gets 10 bytes and two zeros.
        std::memcpy(pack + 4, run.data() + at, std::min<size_t>(12, run.size() - at));
        // The checksum covers the 16 bytes before it and is stored inverted, high byte first, as
        // CD-TEXT requires.
        const uint16_t crc = uint16_t(~cdcodec::crc16(pack, 16));
        pack[16] = uint8_t(crc >> 8);
        pack[17] = uint8_t(crc);
        packs.insert(packs.end(), pack, pack + 18);
    }
    return packs;
}

// The first session's CD-TEXT goes into the sheet as its texts, bytes as the disc holds them
// (ISO 8859-1, as cd-info reads sheets; the S/VCD burner's tests read them so); a text a sheet
// cannot quote refuses the export.
TEST(Export, TheDiscsTextsBecomeTheSheetsTexts)
{
    TestSession session;
    TestTrack track;
    track.length = 300;
    session.tracks = { track, track, track };
    struct Case {
        const char* what;
        std::vector<std::string> titles;
        std::string refusal; // empty: exported
    } cases[] = {
        { "texts", { "Disc", "Caf\xE9 M\xFCller", "Two", "" }, "" },
        { "a quote", { "Disc", "Say \"cheese\"", "Two", "Three" },
            "the CD-TEXT TITLE of track 1 holds a double quote" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string error;
        auto drive = makeDrive(dir.file("disc.simcd"), {}, "cdr", std::make_shared<ManualClock>(), error);
        ASSERT_TRUE(drive) << error;
        session.cdTextPacks = titlePacks(c.titles);
        ASSERT_EQ(recordSession(*drive, session).sk(), "GOOD");
        // Releases the image, so that it can be opened for the export.
        drive.reset();
        auto image = ImageFile::open(dir.file("disc.simcd"), error);
        ASSERT_TRUE(image) << error;
        const bool exported = exportCueBin(*image, dir.file("disc.cue"), dir.file("disc.bin"), error);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(exported);
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the refusal but may go on after it.
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
            EXPECT_FALSE(std::filesystem::exists(dir.file("disc.cue")));
            continue;
        }
        ASSERT_TRUE(exported) << error;
        const std::string sheet = TempDir::read(dir.file("disc.cue"));
        // Everything before track 2 is compared exactly, which fixes the order: the disc's title
        // stands before the FILE line, and a track's title between its TRACK and INDEX lines.
        EXPECT_EQ(sheet.substr(0, sheet.find("  TRACK 02")),
            "TITLE \"Disc\"\nFILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Caf\xE9 M\xFCller\"\n   "
            " INDEX 01 00:00:00\n");
        // A track whose text is empty still gets a TITLE line with nothing between the quotes.
        EXPECT_NE(sheet.find("  TRACK 03 AUDIO\n    TITLE \"\"\n"), std::string::npos) << sheet;
    }
}

TEST(Export, BlankDiscExportsNothing)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(createImage(dir.file("blank.simcd"), "cdrw", error));
    auto image = ImageFile::open(dir.file("blank.simcd"), error);
    ASSERT_TRUE(image);
    EXPECT_FALSE(exportCueBin(*image, dir.file("x.cue"), dir.file("x.bin"), error));
    EXPECT_EQ(error, "the disc holds no recorded track");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.cue")));
    // The .part name is checked as well, so a leftover partial BIN would also fail the test.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin.part")));
}

TEST(ImageFiles, BadFilesAreRefusedWithAReasonAndLeftAlone)
{
    TempDir dir;
    std::string error;
    std::string text = dir.write("notes.simcd", "shopping list\n");
    EXPECT_EQ(ImageFile::open(text, error), nullptr);
    EXPECT_NE(error.find("is not a simulated disc image"), std::string::npos) << error;
    EXPECT_EQ(TempDir::read(text), "shopping list\n");

    // A drive is not made over it either, and the file survives.
    EXPECT_EQ(makeDrive(text, {}, "cdr", nullptr, error), nullptr);
    EXPECT_EQ(TempDir::read(text), "shopping list\n");

    // A damaged description names the line.
    ASSERT_TRUE(createImage(dir.file("ok.simcd"), "cdr", error));
    {
        // The inner block closes the image before the next open. Otherwise that open would be
        // refused as in use, and the damage would not be what is tested.
        auto image = ImageFile::open(dir.file("ok.simcd"), error);
        Disc disc = image->disc();
        Track t;
        t.start = 100;
        t.end = 50; // ends before it starts
        disc.sessions.push_back(Session { 1, disc.atip.leadInStart, 200, 6750, 0, true, "", {} });
        disc.tracks.push_back(t);
        ASSERT_TRUE(image->save(disc, error)); // the writer does not judge
    }
    EXPECT_EQ(ImageFile::open(dir.file("ok.simcd"), error), nullptr);
    EXPECT_NE(error.find("damaged disc description"), std::string::npos) << error;

    // One drive at a time per image; readers look at it meanwhile, without changing it.
    ASSERT_TRUE(createImage(dir.file("busy.simcd"), "cdr", error));
    // This handle stays open through the following checks and is what makes the second open and
    // the replacement fail.
    auto first = ImageFile::open(dir.file("busy.simcd"), error);
    ASSERT_TRUE(first);
    EXPECT_EQ(ImageFile::open(dir.file("busy.simcd"), error), nullptr);
    EXPECT_NE(error.find("in use"), std::string::npos);
    EXPECT_FALSE(createImage(dir.file("busy.simcd"), "cdr", error)); // never replaced
    {
        auto reader = ImageFile::openForReading(dir.file("busy.simcd"), error);
        ASSERT_TRUE(reader) << error;
        auto second = ImageFile::openForReading(dir.file("busy.simcd"), error);
        ASSERT_TRUE(second) << error;
        // A reader sees the same description as the holder. Its reads work, while writing, erasing
        // and saving each report failure.
        EXPECT_EQ(reader->disc().serialize(), first->disc().serialize());
        uint8_t block[ImageFile::kBlock] = {};
        EXPECT_TRUE(reader->read(0, block));
        EXPECT_FALSE(reader->write(0, 1, block));
        EXPECT_FALSE(reader->eraseBlocks());
        EXPECT_FALSE(reader->save(reader->disc(), error));
    }
    // Ends the hold on the image. The reader opened next must not keep a drive from opening it.
    first.reset();
    auto reader = ImageFile::openForReading(dir.file("busy.simcd"), error);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(ImageFile::open(dir.file("busy.simcd"), error)) << error; // a drive beside a reader

    DriveOptions o;
    EXPECT_FALSE(o.set("colour", "blue", error));
    EXPECT_FALSE(o.set("speed", "fast", error));
    EXPECT_FALSE(o.set("vendor", "MUCH TOO LONG", error));
}

// Damage shows up at three levels here: simdisc reports the missing range, the export stops
// without leaving a BIN, and the drive answers a medium error for the lost blocks alone.
TEST(ImageFiles, ACutShortImageAnswersMediumErrorsAndSimdiscSaysSo)
{
    TempDir dir;
    std::string error;
    const std::string path = dir.file("disc.simcd");
    TestSession session;
    TestTrack data;
    data.control = 4;
    data.form = 0x10;
    data.length = 600;
    session.tracks = { data };
    {
        auto drive = makeDrive(path, {}, "cdr", std::make_shared<ManualClock>(), error);
        ASSERT_TRUE(drive) << error;
        ASSERT_EQ(recordSession(*drive, session).sk(), "GOOD");
    }
    // Runs simdisc through the shell and returns its exit status, or -1 if it did not exit
    // normally. Output is appended to the caller's string, which therefore has to be cleared
    // between calls.
    auto command = [&](const std::string& arguments, std::string& output) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen((std::string(SIMDISC_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r"), pclose);
        std::array<char, 256> line;
        while (pipe && fgets(line.data(), line.size(), pipe.get()))
            output += line.data();
        // Taking the stream out of the pointer gives access to the status that pclose returns, and
        // keeps the deleter from closing it a second time.
        const int status = pclose(pipe.release());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string output;
    EXPECT_EQ(command("info '" + path + "'", output), 0) << output;

    // Cut the file inside block 400 of the track.
    const long long leadIn = ImageFile::open(path, error)->disc().atip.leadInStart;
    // Blocks are stored from the start of the lead-in onwards, so block 400 is number 400 - leadIn
    // in the file; a lead-in starting at -11000 would make that 11400. The 1000 extra bytes leave
    // the block incomplete, and it must count as missing like those after it.
    std::filesystem::resize_file(path, ImageFile::kDataOffset + (400 - leadIn) * ImageFile::kBlock + 1000);
    output.clear();
    EXPECT_EQ(command("info '" + path + "'", output), 1);
    EXPECT_NE(output.find("damaged: the image file ends early; recorded blocks 400 to 599 are missing"),
        std::string::npos)
        << output;
    output.clear();
    EXPECT_EQ(command("export '" + path + "' '" + dir.file("x.cue") + "'", output), 1);
    EXPECT_NE(output.find("cannot read block 400"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));

    auto drive = makeDrive(path, {}, "cdr", std::make_shared<ManualClock>(), error);
    ASSERT_TRUE(drive) << error;
    // Block 399 is the last whole one and still reads well.
    EXPECT_EQ(run(*drive, cdb10(0x28, 399, 1), {}, 2048).sk(), "GOOD");
    // The read covers blocks 398 to 401. The first two are there, so the address reported must be
    // 400, the first lost one, and not the start of the request.
    const Answer lost = run(*drive, cdb10(0x28, 398, 4), {}, 4 * 2048);
    EXPECT_EQ(lost.sk(), "3/11/00");
    EXPECT_EQ(be32(lost.sense.data() + 3), 400); // the information field names the block
    EXPECT_EQ(run(*drive, cdb10(0x28, 599, 1), {}, 2048).sk(), "3/11/00");
    uint8_t block[ImageFile::kBlock];
    EXPECT_TRUE(drive->image().read(700, block)); // never recorded: blank
}

TEST(ImageFiles, AnInterruptedUpdateLeavesThePreviousDescription)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(createImage(dir.file("d.simcd"), "cdrw", error));
    std::string before;
    {
        auto image = ImageFile::open(dir.file("d.simcd"), error);
        Disc disc = image->disc();
        // One changed field is enough to tell the new description from the one createImage wrote.
        disc.closed = true;
        before = disc.serialize();
        ASSERT_TRUE(image->save(disc, error)); // goes to the second slot
    }
    // Scribble over the slot the next update would use (the first): still readable.
    {
        // Mode r+b overwrites the first 15 bytes in place and keeps the rest of the file; w would
        // empty it, and the second slot with it.
        FILE* f = std::fopen(dir.file("d.simcd").c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fputs("garbage garbage", f);
        std::fclose(f);
    }
    auto image = ImageFile::open(dir.file("d.simcd"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->disc().serialize(), before);
}

TEST(Codec, UnscramblingUsesTheDiscScramblerAndLeavesOtherBlocksAlone)
{
    // A zero sector scrambled shows the scrambler's sequence: 01 80 00 60 00 28 00 1E ...
    std::vector<uint8_t> sector(2352, 0);
    writeSyncAndHeader(sector.data(), 0, 0);
    // Address 0 is written as 00:02:00, so the header must be cleared by hand to leave zeros in
    // all 2340 bytes after the 12 sync bytes.
    sector[12] = sector[13] = sector[14] = 0;
    ASSERT_TRUE(unscrambleDataSector(sector.data()));
    EXPECT_EQ(std::vector<uint8_t>(sector.begin() + 12, sector.begin() + 20),
        (std::vector<uint8_t> { 0x01, 0x80, 0x00, 0x60, 0x00, 0x28, 0x00, 0x1E }));
    // Scrambling is an exclusive-or with a fixed sequence, so applying it a second time brings the
    // zeros back.
    ASSERT_TRUE(unscrambleDataSector(sector.data()));
    EXPECT_EQ(std::count(sector.begin() + 12, sector.end(), 0), 2340);
    // Without the sync pattern the block is taken for audio: the call answers false and changes
    // nothing.
    std::vector<uint8_t> audio(2352, 0x5A);
    EXPECT_FALSE(unscrambleDataSector(audio.data()));
    EXPECT_EQ(audio, std::vector<uint8_t>(2352, 0x5A));
}

// Each fixture sector is stripped of what the encoder has to supply, rebuilt, and compared with
// the original byte for byte.
TEST(Codec, XaSectorsMatchTheImager)
{
    // Form 1 and form 2 sectors written by vcdxbuild (engine/encode/tests/fixtures).
    std::string sectors
        = TempDir::read(testing_support::sourcePath("engine/encode/tests/fixtures/vcd-sectors.bin"));
    ASSERT_EQ(sectors.size() % 2352, 0u);
    ASSERT_GE(sectors.size(), 2352u * 5);
    int forms[2] = { 0, 0 };
    for (size_t n = 0; n < sectors.size() / 2352; ++n) {
        const uint8_t* original = reinterpret_cast<const uint8_t*>(sectors.data()) + n * 2352;
        ASSERT_EQ(original[15], 2);
        int lba = msfToLba(fromBcd(original[12]), fromBcd(original[13]), fromBcd(original[14]));
        std::vector<uint8_t> made(original, original + 2352);
        // Bit 0x20 of the submode byte marks form 2. As a bool it also serves as the index into
        // the two counters.
        bool form2 = original[18] & 0x20;
        ++forms[form2];
        std::memset(made.data(), 0, 16);
        // Form 1 loses its EDC and ECC, 280 bytes from 2072 to the end; form 2 loses only the 4
        // EDC bytes at 2348. The subheader and the user data stay, being the encoder's input.
        std::memset(made.data() + (form2 ? 2348 : 2072), 0, form2 ? 4 : 280);
        completeMode2Xa(made.data(), lba);
        SCOPED_TRACE(testing::Message() << "sector " << n << (form2 ? " form 2" : " form 1"));
        if (form2 && original[2348] == 0 && original[2349] == 0 && original[2350] == 0 && original[2351] == 0)
            std::memset(made.data() + 2348, 0, 4); // the imager may leave a form-2 EDC out
        EXPECT_EQ(made, std::vector<uint8_t>(original, original + 2352));
        EXPECT_TRUE(edcValid(original));
    }
    // Both forms must occur, or half of the encoder would go untested without notice.
    EXPECT_GT(forms[0], 0);
    EXPECT_GT(forms[1], 0);
}

TEST(ImageFiles, FlatExportPutsEveryDataBlockAtItsAddress)
{
    TempDir dir;
    std::string error;
    const std::string path = dir.file("disc.simcd");
    TestSession first; // audio, then a mode-1 track
    // Audio fills blocks 0 to 199, the pre-gap 200 to 349 and the data track 350 to 649; the
    // addresses checked below come from this.
    first.tracks = { TestTrack { 0, 0x00, 0, 200, {}, "" }, TestTrack { 4, 0x10, 150, 300, {}, "" } };
    first.multiSession = 3;
    TestSession second;
    second.tracks = { TestTrack { 4, 0x20, 0, 250, {}, "" } }; // XA form 1
    second.sessionFormat = 0x20;
    int secondStart = 0;
    {
        auto drive = makeDrive(path, {}, "cdr", std::make_shared<ManualClock>(), error);
        ASSERT_TRUE(drive) << error;
        ASSERT_EQ(recordSession(*drive, first).sk(), "GOOD");
        ASSERT_EQ(recordSession(*drive, second).sk(), "GOOD");
        // The second session's start depends on the gap the drive leaves between sessions, so it
        // is taken from the disc rather than computed.
        secondStart = drive->disc().tracks.back().start;
    }
    const std::string flat = dir.file("flat.iso");
    const std::string command = std::string(SIMDISC_PROGRAM) + " export --flat '" + path + "' '" + flat + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream in(flat, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file runs from address 0 to the end of the last track, with 2048 bytes for each block,
    // data or not. That is what makes an address times 2048 the right offset.
    ASSERT_EQ(bytes.size(), size_t(secondStart + 250) * 2048);
    auto blockAt = [&](int lba) {
        return std::vector<uint8_t>(bytes.begin() + lba * 2048, bytes.begin() + (lba + 1) * 2048);
    };
    const std::vector<uint8_t> zeros(2048, 0);
    EXPECT_EQ(blockAt(0), zeros); // audio
    EXPECT_EQ(blockAt(200 + 10), zeros); // the data track's pre-gap
    // The first, one inner and the last block of the track.
    for (int lba : { 350, 500, 649 })
        EXPECT_EQ(blockAt(lba), hostBlock(0x10, lba)) << lba;
    EXPECT_EQ(blockAt(secondStart - 1), zeros); // between the sessions
    for (int lba : { secondStart, secondStart + 249 }) {
        const std::vector<uint8_t> sent = hostBlock(0x20, lba);
        // For XA blocks the host sends 8 subheader bytes ahead of the data. The flat file holds
        // only the 2048 bytes after them.
        EXPECT_EQ(blockAt(lba), std::vector<uint8_t>(sent.begin() + 8, sent.begin() + 8 + 2048)) << lba;
    }

    // A disc without data gives no file, and an earlier one stays.
    const std::string blank = dir.file("blank.simcd");
    ASSERT_TRUE(createImage(blank, "cdr", error)) << error;
    const std::string again
        = std::string(SIMDISC_PROGRAM) + " export --flat '" + blank + "' '" + flat + "' 2>/dev/null";
    EXPECT_NE(std::system(again.c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(flat), bytes.size());
}
