/*
 * Runs whole builds through BuildVcdImage and checks the result code, the messages given to the
 * callback and what lies on the disc afterwards. vcdxgen writes a description, makeArgs fills the
 * argument block, and build gathers texts and percentages in a Report. In the failing builds,
 * image files that were there before must keep their bytes, and counts of folder entries show that
 * no staging is left. The last tests watch the new files move into place and kill a build midway.
 */
#include "platform/outside/VcdImager.h"

#include "OutsideTestSupport.h"
#include "testing/FileOverride.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace outside_test;
namespace fs = std::filesystem;

namespace
{

// What one build told its callback, in the order it came. Texts keep their kind, so a test can
// tell an error from a status line with similar words.
struct Report {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> percents;
    bool hasText(int kind, const std::string& fragment) const
    {
        for (const auto& t : texts)
            if (t.first == kind && t.second.find(fragment) != std::string::npos)
                return true;
        return false;
    }
    // One "kind: text" line per message, used as the failure output of the checks.
    std::string all() const
    {
        std::string s;
        for (const auto& t : texts)
            s += std::to_string(t.first) + ": " + t.second + "\n";
        return s;
    }
};

// The block starts zeroed and at most size - 1 bytes are copied into each field, so every path
// ends in a null byte. A path too long for its field would be cut without a sign.
VcdImagerArgs makeArgs(const std::string& xml, const std::string& cue, const std::string& bin)
{
    VcdImagerArgs a {};
    std::strncpy(a.xmlPath, xml.c_str(), sizeof a.xmlPath - 1);
    std::strncpy(a.cuePath, cue.c_str(), sizeof a.cuePath - 1);
    std::strncpy(a.binPath, bin.c_str(), sizeof a.binPath - 1);
    a.options[3] = 1;
    return a;
}

// Starts a build and sorts what the callback receives: for VCDIMAGER_PROGRESS the data is a
// VcdImagerProgress, for the other kinds a C string. `cancel` may be null. `onKind` runs after the
// message is stored, which lets a test act in the middle of a build.
int build(const VcdImagerArgs& args, Report* report, int* cancel = nullptr,
    const std::function<void(int)>& onKind = nullptr)
{
    return outside::BuildVcdImage(args, cancel, [&](int kind, const void* data) {
        if (kind == VCDIMAGER_PROGRESS) {
            auto* p = static_cast<const VcdImagerProgress*>(data);
            EXPECT_EQ(p->status, 0);
            report->percents.push_back(p->percent);
        } else {
            // The text is copied into a std::string here, so the report does not depend on the
            // pointer after the callback returns.
            report->texts.emplace_back(kind, static_cast<const char*>(data));
        }
        if (onKind)
            onKind(kind);
    });
}

// A two-movie VideoCD description written by vcdxgen.
std::string twoMovieXml(const testing_support::TempDir& dir)
{
    // The same fixture is named twice, which gives two movie tracks after the data track, three in
    // all.
    std::string xml = dir.file("movies.xml");
    bool ok = false;
    capture({ "vcdxgen", "-t", "vcd2", "-o", xml, fixture("vcd.mpg"), fixture("vcd.mpg") }, &ok);
    EXPECT_TRUE(ok);
    return xml;
}

} // namespace

TEST(VcdImager, BuildsTheImageOfATwoMovieVideoCd)
{
    testing_support::TempDir dir;
    std::string xml = twoMovieXml(dir);
    std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    Report report;
    int cancel = 0;
    int result = build(makeArgs(xml, cue, bin), &report, &cancel);
    // Either outcome counts as built; remarks on the fixture do not make this test fail.
    EXPECT_TRUE(result == VCDIMAGER_BUILT || result == VCDIMAGER_BUILT_WITH_WARNINGS)
        << result << report.all();

    // Status texts as vcdxbuild writes them, percentages climbing to 100.
    EXPECT_TRUE(report.hasText(VCDIMAGER_STATUS, "writing track 2,")) << report.all();
    EXPECT_TRUE(report.hasText(VCDIMAGER_STATUS, "finished ok")) << report.all();
    ASSERT_FALSE(report.percents.empty());
    // Equal neighbours are allowed, so a percentage may repeat but never fall.
    EXPECT_TRUE(std::is_sorted(report.percents.begin(), report.percents.end()));
    EXPECT_EQ(report.percents.back(), 100);
    EXPECT_GT(report.percents.size(), 3u);

    // The CUE names the final BIN; cd-info reads the image: a data track and two movies.
    std::string sheet = testing_support::TempDir::read(cue);
    EXPECT_NE(sheet.find("FILE \"" + bin + "\" BINARY"), std::string::npos) << sheet;
    // More than 100 raw sectors of 2352 bytes, 235200 bytes, so a file with only a header would
    // not pass.
    EXPECT_GT(fs::file_size(bin), 100u * 2352u);
    bool ok = false;
    std::string info
        = capture({ "cd-info", "--no-header", "--no-device-info", "--no-disc-mode", "--cue-file", cue }, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_NE(info.find("CD-ROM Track List (1 - 3)"), std::string::npos) << info;
    // Its files are dated now, not with vcdxbuild's fixed 1978-07-14.
    std::string files = capture({ "cd-info", "--no-header", "--no-device-info", "--no-cddb", "--no-disc-mode",
        "--iso9660", "-c", cue });
    EXPECT_NE(files.find("vcd"), std::string::npos) << files;
    EXPECT_EQ(files.find("1978"), std::string::npos) << files;
    // Nothing of the build is left beside the image.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(VcdImager, ABrokenDescriptionFailsWithItsTextAndLeavesExistingFilesAlone)
{
    testing_support::TempDir dir;
    // The videocd and info elements are never closed, so the XML parser itself has to fail.
    std::string xml
        = dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<videocd class=\"vcd\" version=\"2.0\"><info>\n");
    // Files from an earlier image stand at both targets; a failed build must not touch them.
    std::string cue = dir.write("image.cue", "old cue"), bin = dir.write("image.bin", "old bin");
    Report report;
    int result = build(makeArgs(xml, cue, bin), &report);
    EXPECT_EQ(result, VCDIMAGER_FAILED);
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "parser error")) << report.all();
    EXPECT_EQ(testing_support::TempDir::read(cue), "old cue");
    EXPECT_EQ(testing_support::TempDir::read(bin), "old bin");
    // The description and the two old files, with nothing added by the failed build.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);

    // A movie that is not there: vcdxbuild's own error text.
    std::string text = testing_support::TempDir::read(twoMovieXml(dir));
    std::string movie = fixture("vcd.mpg");
    // Only the first mention of the movie is changed, so the rest of the description stays valid
    // and the failure concerns the file gone.mpg.
    text.replace(text.find(movie), movie.size(), dir.file("gone.mpg"));
    Report missing;
    EXPECT_EQ(build(makeArgs(dir.write("missing.xml", text), cue, bin), &missing), VCDIMAGER_FAILED);
    EXPECT_TRUE(missing.hasText(VCDIMAGER_ERROR, "gone.mpg")) << missing.all();
    EXPECT_EQ(testing_support::TempDir::read(bin), "old bin");
}

TEST(VcdImager, CancelStopsTheBuildAndCreatesNothing)
{
    testing_support::TempDir dir;
    std::string xml = twoMovieXml(dir);
    std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    Report report;
    int cancel = 0;
    // The flag is raised from inside the callback at the first progress message, when the build is
    // already under way. It must be noticed from there on, without another call.
    int result = build(makeArgs(xml, cue, bin), &report, &cancel, [&](int kind) {
        if (kind == VCDIMAGER_PROGRESS)
            cancel = 1;
    });
    EXPECT_EQ(result, VCDIMAGER_CANCELLED);
    EXPECT_FALSE(fs::exists(cue));
    EXPECT_FALSE(fs::exists(bin));
    // Only movies.xml is left: no image files and no staging.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // `cancel` is still 1 from the first run. A build that starts with the flag set has to stop
    // before it reports any text.
    Report before;
    EXPECT_EQ(build(makeArgs(xml, cue, bin), &before, &cancel), VCDIMAGER_CANCELLED);
    EXPECT_TRUE(before.texts.empty());
}

TEST(VcdImager, RefusesMissingOrBadParameters)
{
    testing_support::TempDir dir;
    std::string xml = dir.write("a.xml", "<videocd/>");
    std::string cue = dir.file("a.cue"), bin = dir.file("a.bin");
    VcdImagerArgs unterminated = makeArgs(xml, cue, bin);
    // Fills the whole field and leaves no null byte, so reading it as a C string would run on past
    // its end. The argument check has to find this from the size of the field.
    std::memset(unterminated.binPath, 'x', sizeof unterminated.binPath);
    struct Case {
        const char* what;
        VcdImagerArgs args;
    } cases[] = {
        { "no XML path", makeArgs("", cue, bin) },
        { "no CUE path", makeArgs(xml, "", bin) },
        { "no BIN path", makeArgs(xml, cue, "") },
        { "a path that fills its field", unterminated },
        { "one file for CUE and BIN", makeArgs(xml, cue, cue) },
        { "an XML file that is not there", makeArgs(dir.file("none.xml"), cue, bin) },
        // The CUE could not name it so that a reader takes it back.
        { "a BIN name with a double quote", makeArgs(xml, cue, dir.file("a\"b.bin")) },
        { "a BIN name with a line break", makeArgs(xml, cue, dir.file("a\nb.bin")) },
    };
    // The BIN name differs between the cases, so the absence of the CUE is what shows that nothing
    // was made.
    for (const auto& c : cases) {
        Report report;
        EXPECT_EQ(build(c.args, &report), VCDIMAGER_BAD_PARAMETERS) << c.what;
        EXPECT_FALSE(fs::exists(cue)) << c.what;
    }
}

TEST(VcdImager, AnImageFolderThatCannotBeWrittenIsReported)
{
    testing_support::TempDir dir;
    std::string xml = twoMovieXml(dir);
    Report report;
    // The description is valid and present, so the missing target folder is the only cause. The
    // result is VCDIMAGER_CANNOT_RUN, not the VCDIMAGER_FAILED of a build that ran and broke off.
    EXPECT_EQ(
        build(makeArgs(xml, dir.file("no/such/folder/a.cue"), dir.file("no/such/folder/a.bin")), &report),
        VCDIMAGER_CANNOT_RUN);
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "no/such/folder")) << report.all();
}

namespace
{

// A copy of the VCD fixture whose middle is overwritten with bytes that are no MPEG: the
// scanner drops the rest of the stream after them.
std::string damagedMovie(const testing_support::TempDir& dir, const std::string& name)
{
    std::string movie = dir.file(name);
    fs::copy_file(fixture("vcd.mpg"), movie);
    // Opened for reading and writing together, so the copy is not truncated. The garbage covers
    // bytes 81920 to 90111 and the file keeps its length.
    std::fstream f(movie, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(80 * 1024);
    const std::string garbage(8 * 1024, '\x5a');
    f.write(garbage.data(), std::streamsize(garbage.size()));
    return movie;
}

// Writes a VCD 2.0 description of the given movies, in that order, to movies.xml in `dir`. A
// second call for the same folder writes to the same path.
std::string xmlOf(const testing_support::TempDir& dir, const std::vector<std::string>& movies)
{
    std::vector<std::string> argv = { "vcdxgen", "-t", "vcd2", "-o", dir.file("movies.xml") };
    argv.insert(argv.end(), movies.begin(), movies.end());
    bool ok = false;
    capture(argv, &ok);
    EXPECT_TRUE(ok);
    return dir.file("movies.xml");
}

// Success with or without warnings, for tests that are not about the warnings.
bool built(int result)
{
    return result == VCDIMAGER_BUILT || result == VCDIMAGER_BUILT_WITH_WARNINGS;
}

// Counts the direct entries only, hidden ones included, so a forgotten ".imager-" folder changes
// the number.
size_t entries(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The permission bits alone. fs::status follows a link, so the mode is that of the file it leads
// to.
unsigned mode(const std::string& path)
{
    return unsigned(fs::status(path).permissions()) & 0777;
}

} // namespace

TEST(VcdImager, PartOfAMovieThatCannotBeReadMakesNoImageAndTheMovieIsNamed)
{
    testing_support::TempDir dir;
    const std::string good = dir.file("good.mpg");
    fs::copy_file(fixture("vcd.mpg"), good);
    const std::string damaged = damagedMovie(dir, "damaged.mpg");
    // The sound movie comes first, so a message that simply named the first movie would be caught
    // below.
    const std::string xml = xmlOf(dir, { good, damaged });
    const std::string cue = dir.write("image.cue", "old cue"), bin = dir.write("image.bin", "old bin");
    Report report;
    EXPECT_EQ(build(makeArgs(xml, cue, bin), &report), VCDIMAGER_FAILED) << report.all();
    // The imager's words, after the name of the movie they are about (the second one).
    EXPECT_TRUE(report.hasText(VCDIMAGER_CONTENT_LOST, damaged + ": bad packet at packet #")) << report.all();
    EXPECT_TRUE(report.hasText(VCDIMAGER_CONTENT_LOST, "will be ignored")) << report.all();
    EXPECT_FALSE(report.hasText(VCDIMAGER_CONTENT_LOST, good + ":")) << report.all();
    // Compared inside EXPECT_TRUE, so a failure does not print the contents of a whole image.
    EXPECT_TRUE(testing_support::TempDir::read(cue) == "old cue");
    EXPECT_TRUE(testing_support::TempDir::read(bin) == "old bin");
    // The two movies, movies.xml and the two old image files.
    EXPECT_EQ(entries(dir.path()), 5u);
}

TEST(VcdImager, MoviesOutsideTheDiscFormatAreImagedAndNamed)
{
    testing_support::TempDir dir;
    // 640x480 pictures and 48 kHz sound, multiplexed as a "VCD".
    const std::string odd = dir.file("odd.mpg");
    bool made = false;
    capture({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=640x480:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                "-t", "1", "-c:v", "mpeg1video", "-b:v", "1150k", "-c:a", "mp2", "-ar", "48000", "-b:a",
                "224k", "-f", "vcd", odd },
        &made);
    ASSERT_TRUE(made);
    const std::string xml = xmlOf(dir, { odd });
    Report report;
    // Breaking the format's rules is not a loss of content: the image is made, and the remarks
    // arrive as VCDIMAGER_NOT_COMPLIANT with the movie's name in front.
    EXPECT_EQ(
        build(makeArgs(xml, dir.file("a.cue"), dir.file("a.bin")), &report), VCDIMAGER_BUILT_WITH_WARNINGS)
        << report.all();
    EXPECT_TRUE(
        report.hasText(VCDIMAGER_NOT_COMPLIANT, odd + ": audio stream #0 has sampling frequency 48000 Hz"))
        << report.all();
    EXPECT_TRUE(
        report.hasText(VCDIMAGER_NOT_COMPLIANT, odd + ": unknown video format NTSC UNKNOWN (640x480/"))
        << report.all();
    // vcdxgen's description has no publisher; its label in capitals passes without remark.
    EXPECT_FALSE(report.hasText(VCDIMAGER_WARNING, "constraint")) << report.all();
    EXPECT_TRUE(fs::exists(dir.file("a.bin")));
}

TEST(VcdImager, AMovieThatChangesWhileItIsImagedMakesNoImage)
{
    testing_support::TempDir dir;
    const std::string movie = dir.file("movie.mpg");
    fs::copy_file(fixture("vcd.mpg"), movie);
    const std::string xml = xmlOf(dir, { movie });
    const std::string cue = dir.write("image.cue", "old cue"), bin = dir.write("image.bin", "old bin");
    Report report;
    bool cut = false;
    // Calls BuildVcdImage directly, because `build` passes on only the kind of a message and this
    // test needs the operation inside the progress data.
    const int result
        = outside::BuildVcdImage(makeArgs(xml, cue, bin), nullptr, [&](int kind, const void* data) {
              if (kind == VCDIMAGER_PROGRESS && static_cast<const VcdImagerProgress*>(data)->operation == 2
                  && !cut) {
                  // `cut` limits this to one time; each further message would otherwise shrink the
                  // file to a third again.
                  fs::resize_file(movie, fs::file_size(movie) / 3); // cut short while the image is written
                  cut = true;
              }
              if (kind != VCDIMAGER_PROGRESS)
                  report.texts.emplace_back(kind, static_cast<const char*>(data));
          });
    // If the cut never happened, the build would have nothing to notice and the checks below would
    // mean nothing.
    ASSERT_TRUE(cut);
    EXPECT_EQ(result, VCDIMAGER_FAILED) << report.all();
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, movie + ": the file changed while the image was made"))
        << report.all();
    EXPECT_TRUE(testing_support::TempDir::read(cue) == "old cue");
    EXPECT_TRUE(testing_support::TempDir::read(bin) == "old bin");
}

TEST(VcdImager, ReadOnlyImageFilesAreRefusedAndOthersKeepTheirMode)
{
    testing_support::TempDir dir;
    const std::string xml = twoMovieXml(dir);
    const std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    // First the CUE and then the BIN is the read-only one. Either alone must stop the build, and
    // the writable partner must stay as it was too.
    for (const std::string& readOnly : { cue, bin }) {
        SCOPED_TRACE(readOnly);
        dir.write("image.cue", "old cue");
        dir.write("image.bin", "old bin");
        fs::permissions(cue, fs::perms(0640));
        fs::permissions(bin, fs::perms(0640));
        // Has to come after the two lines that set 0640, or they would undo it.
        fs::permissions(readOnly, fs::perms(0444));
        Report report;
        {
            // Root may normally write to a file of mode 0444. The override is off just for the
            // build, so the mode counts even when the tests run as root.
            testing_support::WithoutFileOverride asUser;
            EXPECT_EQ(build(makeArgs(xml, cue, bin), &report), VCDIMAGER_CANNOT_RUN) << report.all();
        }
        EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "Access to " + readOnly + " was denied."))
            << report.all();
        EXPECT_TRUE(testing_support::TempDir::read(cue) == "old cue");
        EXPECT_TRUE(testing_support::TempDir::read(bin) == "old bin");
        EXPECT_EQ(mode(readOnly), 0444u);
        // The description and the two image files; a refused build leaves no staging folder.
        EXPECT_EQ(entries(dir.path()), 3u);
    }
    // Files that may be written are replaced, and the new ones keep the old ones' mode.
    fs::permissions(cue, fs::perms(0640));
    // Two different modes, so the checks at the end show that each new file takes the mode of the
    // one it replaces and not a common default.
    fs::permissions(bin, fs::perms(0600));
    Report report;
    {
        testing_support::WithoutFileOverride asUser;
        EXPECT_TRUE(built(build(makeArgs(xml, cue, bin), &report))) << report.all();
    }
    EXPECT_GT(fs::file_size(bin), 100u * 2352u);
    EXPECT_EQ(mode(cue), 0640u);
    EXPECT_EQ(mode(bin), 0600u);
}

// The image files follow the rule of every other writer: a file its owner made read-only is
// refused also where root's file-permission override would let it be written.
TEST(VcdImager, AReadOnlyImageFileIsRefusedAsEveryWriterRefusesIt)
{
    testing_support::TempDir dir;
    const std::string xml = twoMovieXml(dir);
    const std::string cue = dir.write("image.cue", "old cue"), bin = dir.write("image.bin", "old bin");
    fs::permissions(bin, fs::perms(0444));
    Report report;
    // The override stays on here, so opening the file would succeed for root. The refusal must
    // therefore come from looking at the mode itself.
    EXPECT_EQ(build(makeArgs(xml, cue, bin), &report), VCDIMAGER_CANNOT_RUN) << report.all();
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "Access to " + bin + " was denied.")) << report.all();
    EXPECT_TRUE(testing_support::TempDir::read(bin) == "old bin");
    EXPECT_EQ(mode(bin), 0444u);
}

TEST(VcdImager, LinksToTheImageFilesStayLinksAndTheFilesTheyLeadToAreReplaced)
{
    testing_support::TempDir dir;
    const std::string xml = twoMovieXml(dir);
    fs::create_directory(dir.path() / "real");
    dir.write("real/x.cue", "old cue");
    dir.write("real/x.bin", "old bin");
    // The targets are relative, so they must be resolved from the folder of the link and not from
    // the current directory.
    fs::create_symlink("real/x.cue", dir.path() / "lnk.cue");
    fs::create_symlink("real/x.bin", dir.path() / "lnk.bin");
    // Links to files not made yet.
    fs::create_symlink("real/new.cue", dir.path() / "new.cue");
    fs::create_symlink("real/new.bin", dir.path() / "new.bin");
    // "lnk" leads to files that exist and get replaced, "new" to files that the build has to
    // create at the far end of the link.
    for (const std::string name : { "lnk", "new" }) {
        SCOPED_TRACE(name);
        const std::string cue = dir.file(name + ".cue"), bin = dir.file(name + ".bin");
        Report report;
        EXPECT_TRUE(built(build(makeArgs(xml, cue, bin), &report))) << report.all();
        EXPECT_TRUE(fs::is_symlink(cue));
        EXPECT_TRUE(fs::is_symlink(bin));
        const std::string real = name == "lnk" ? "x" : "new";
        EXPECT_GT(fs::file_size(dir.path() / "real" / (real + ".bin")), 100u * 2352u);
        // The CUE is stored in the real folder but names the BIN by the path the caller gave,
        // which is the link.
        EXPECT_NE(
            testing_support::TempDir::read(dir.file("real/" + real + ".cue")).find("FILE \"" + bin + "\""),
            std::string::npos);
        bool ok = false;
        const std::string info
            = capture({ "cd-info", "--no-header", "--no-device-info", "--no-cddb", "--cue-file", cue }, &ok);
        EXPECT_NE(info.find("CD-ROM Track List (1 - 3)"), std::string::npos) << info;
    }
    // Nothing of the builds is left beside the files.
    EXPECT_EQ(entries(dir.path() / "real"), 4u);
    // movies.xml, the folder "real" and the four links.
    EXPECT_EQ(entries(dir.path()), 6u);
}

// However far the new files got into place, the CUE in place names a BIN that belongs to it:
// the old pair, or a CUE that names the new BIN.
TEST(VcdImager, ACrashWhileTheImageMovesInLeavesACueWithItsOwnBin)
{
    testing_support::TempDir dir;
    const std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    {
        // The first image holds one movie and the second will hold two, so the old and the new
        // pair differ in content.
        std::string one = dir.file("one.xml");
        bool ok = false;
        capture({ "vcdxgen", "-t", "vcd2", "-o", one, fixture("vcd.mpg") }, &ok);
        Report report;
        ASSERT_TRUE(built(build(makeArgs(one, cue, bin), &report))) << report.all();
    }
    const std::string oldCue = testing_support::TempDir::read(cue),
                      oldBin = testing_support::TempDir::read(bin);
    // One look at the disc during the move: the CUE's text, the BIN path it names and the bytes
    // found at that path.
    struct Seen {
        std::string cue, named, bin;
    };
    std::vector<Seen> seen;
    // At each call the state is read as a program would find it after a crash at that moment, by
    // following the name in the CUE.
    outside::SetImageMoveObserver([&] {
        Seen s;
        s.cue = testing_support::TempDir::read(cue);
        // FILE, a space and the opening quote are six characters, so `from` is the start of the
        // name and the next quote ends it.
        const size_t from = s.cue.find("FILE \"") + 6;
        s.named = s.cue.substr(from, s.cue.find('"', from) - from);
        s.bin = testing_support::TempDir::read(s.named);
        seen.push_back(s);
    });
    Report report;
    const int result = build(makeArgs(twoMovieXml(dir), cue, bin), &report);
    // The observer holds references to locals of this test. It is taken off before the first
    // ASSERT, which could leave the function early.
    outside::SetImageMoveObserver(nullptr);
    ASSERT_TRUE(built(result)) << report.all();
    const std::string newBin = testing_support::TempDir::read(bin);
    // With equal images a CUE paired with the wrong BIN could not be told from a right pair.
    ASSERT_NE(newBin, oldBin);
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.cue);
        // The old pair must be untouched in all three parts. Otherwise the CUE must be a new one
        // whose BIN already has the complete new bytes, under whatever name it has at that moment.
        const bool oldPair = s.cue == oldCue && s.named == bin && s.bin == oldBin;
        EXPECT_TRUE(oldPair || (s.cue != oldCue && s.bin == newBin));
    }
    // The intermediate states may name another path, but the last one seen must name the BIN that
    // was asked for.
    EXPECT_EQ(seen.back().named, bin);
}

// A build killed with the program (kill -9 while the burner images): vcdxbuild ends with it,
// and the next image of those files removes the staging folders it left; those of other
// files, and one a running build holds, stay.
TEST(VcdImager, AKilledBuildLeavesNothingRunningAndItsFoldersGoAtTheNextImage)
{
    testing_support::TempDir dir;
    const std::string xml = twoMovieXml(dir);
    const std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    fs::create_directory(dir.path() / "tools");
    // Stands in for vcdxbuild and never finishes by itself in the time of the test. The shell
    // writes its own pid and then becomes sleep through exec, so that pid stays the one to watch.
    const std::string fake
        = dir.write("tools/vcdxbuild", "#!/bin/sh\necho $$ > \"$FAKE_IMAGER_PID\"\nexec sleep 300\n");
    fs::permissions(fake, fs::perms::owner_all);
    const std::string pidFile = dir.file("imager.pid");
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // Set in the forked process only. The test's own PATH is unchanged, so the later build
        // finds the real vcdxbuild.
        setenv("PATH", (dir.file("tools") + ":" + std::getenv("PATH")).c_str(), 1);
        setenv("FAKE_IMAGER_PID", pidFile.c_str(), 1);
        Report report;
        build(makeArgs(xml, cue, bin), &report);
        // Leaves without the exit handlers and buffers inherited from the test program, which
        // belong to the parent.
        _exit(0);
    }
    // Waits until the file ends in a line break, so a half-written number is not read; -1 after
    // the last try fails the next check.
    const pid_t imager = pidIn(pidFile);
    ASSERT_GT(imager, 0);
    // SIGKILL cannot be caught, so the program gets no chance to stop its child or remove its
    // folders.
    kill(program, SIGKILL);
    int status = 0;
    // Reaps the killed program. The imager is not a child of this process, so its end has to be
    // read from /proc instead.
    waitpid(program, &status, 0);
    std::string state;
    EXPECT_TRUE(endsSoon(imager, &state)) << "vcdxbuild runs on: " << state;
    // The names that start with ".imager-" (rfind at position 0 tests just the beginning), sorted
    // because a folder is read in no fixed order.
    auto staging = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(".imager-", 0) == 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Makes sure there is something to clear away before the next image is asked to do so.
    ASSERT_EQ(staging().size(), 2u) << "the killed build's CUE and BIN folders";

    // Another image's folder, and one a build running now holds.
    fs::create_directory(dir.path() / ".imager-other.bin-AbCdEf");
    fs::create_directory(dir.path() / ".imager-image.bin-LiVe00");
    // flock needs an open descriptor, and a folder can only be opened for reading. The lock
    // belongs to this open, so another open of the same folder conflicts with it even within one
    // process.
    const int held = open(dir.file(".imager-image.bin-LiVe00").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Report report;
    EXPECT_TRUE(built(build(makeArgs(xml, cue, bin), &report))) << report.all();
    // Released only after the build has returned; closed earlier, the folder would look like one
    // that was left behind.
    close(held);
    // Both folders of the killed build are gone. One survivor carries another BIN's name, the
    // other this BIN's name but a lock.
    EXPECT_EQ(
        staging(), (std::vector<std::string> { ".imager-image.bin-LiVe00", ".imager-other.bin-AbCdEf" }));
}
