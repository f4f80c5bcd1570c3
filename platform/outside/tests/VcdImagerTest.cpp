#include "platform/outside/VcdImager.h"

#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace outside_test;
namespace fs = std::filesystem;

namespace
{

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
    std::string all() const
    {
        std::string s;
        for (const auto& t : texts)
            s += std::to_string(t.first) + ": " + t.second + "\n";
        return s;
    }
};

VcdImagerArgs makeArgs(const std::string& xml, const std::string& cue, const std::string& bin)
{
    VcdImagerArgs a {};
    std::strncpy(a.xmlPath, xml.c_str(), sizeof a.xmlPath - 1);
    std::strncpy(a.cuePath, cue.c_str(), sizeof a.cuePath - 1);
    std::strncpy(a.binPath, bin.c_str(), sizeof a.binPath - 1);
    a.options[3] = 1;
    return a;
}

int build(const VcdImagerArgs& args, Report* report, int* cancel = nullptr,
    const std::function<void(int)>& onKind = nullptr)
{
    return outside::BuildVcdImage(args, cancel, [&](int kind, const void* data) {
        if (kind == VCDIMAGER_PROGRESS) {
            auto* p = static_cast<const VcdImagerProgress*>(data);
            EXPECT_EQ(p->status, 0);
            report->percents.push_back(p->percent);
        } else {
            report->texts.emplace_back(kind, static_cast<const char*>(data));
        }
        if (onKind)
            onKind(kind);
    });
}

// A two-movie VideoCD description written by vcdxgen.
std::string twoMovieXml(const testing_support::TempDir& dir)
{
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
    EXPECT_TRUE(result == VCDIMAGER_BUILT || result == VCDIMAGER_BUILT_WITH_WARNINGS)
        << result << report.all();

    // Status texts as vcdxbuild writes them, percentages climbing to 100.
    EXPECT_TRUE(report.hasText(VCDIMAGER_STATUS, "writing track 2,")) << report.all();
    EXPECT_TRUE(report.hasText(VCDIMAGER_STATUS, "finished ok")) << report.all();
    ASSERT_FALSE(report.percents.empty());
    EXPECT_TRUE(std::is_sorted(report.percents.begin(), report.percents.end()));
    EXPECT_EQ(report.percents.back(), 100);
    EXPECT_GT(report.percents.size(), 3u);

    // The CUE names the final BIN; cd-info reads the image: a data track and two movies.
    std::string sheet = testing_support::TempDir::read(cue);
    EXPECT_NE(sheet.find("FILE \"" + bin + "\" BINARY"), std::string::npos) << sheet;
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
    std::string xml
        = dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<videocd class=\"vcd\" version=\"2.0\"><info>\n");
    std::string cue = dir.write("image.cue", "old cue"), bin = dir.write("image.bin", "old bin");
    Report report;
    int result = build(makeArgs(xml, cue, bin), &report);
    EXPECT_EQ(result, VCDIMAGER_FAILED);
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "parser error")) << report.all();
    EXPECT_EQ(testing_support::TempDir::read(cue), "old cue");
    EXPECT_EQ(testing_support::TempDir::read(bin), "old bin");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);

    // A movie that is not there: vcdxbuild's own error text.
    std::string text = testing_support::TempDir::read(twoMovieXml(dir));
    std::string movie = fixture("vcd.mpg");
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
    int result = build(makeArgs(xml, cue, bin), &report, &cancel, [&](int kind) {
        if (kind == VCDIMAGER_PROGRESS)
            cancel = 1;
    });
    EXPECT_EQ(result, VCDIMAGER_CANCELLED);
    EXPECT_FALSE(fs::exists(cue));
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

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
    EXPECT_EQ(
        build(makeArgs(xml, dir.file("no/such/folder/a.cue"), dir.file("no/such/folder/a.bin")), &report),
        VCDIMAGER_CANNOT_RUN);
    EXPECT_TRUE(report.hasText(VCDIMAGER_ERROR, "no/such/folder")) << report.all();
}
