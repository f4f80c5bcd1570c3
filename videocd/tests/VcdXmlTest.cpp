// The VideoCD XML writer, against its golden file, the imager's DTD and vcdxbuild itself.
#include "videocd/project/VcdXml.h"
#include "testing/ShellCommands.h"
#include "testing/TempDir.h"
#include "videocd/project/MovieList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using morvell_test::quote;
using morvell_test::run;
using testing_support::sourcePath;
using testing_support::TempDir;

// A movie list filled from plain paths. Records are numbered from 0 in the order given, while the
// ids in the document count from 1, so index 0 appears as "play1-movie1". The files need not
// exist, as only their names are used.
struct Movies {
    CMovieList list;
    explicit Movies(const std::vector<std::string>& paths, const std::vector<std::string>& stills = {})
    {
        for (size_t i = 0; i < paths.size(); ++i) {
            MovieRecord r;
            r.index = (int)i;
            r.path = paths[i];
            r.name = MovieFileName(paths[i]);
            list.Append(r);
        }
        for (size_t i = 0; i < stills.size(); ++i)
            list.SetStill((int)i, stills[i]);
    }
};

// Builds the document for a list with the settings a test cares about. The default label and
// publisher are part of what the golden file is compared with, so changing them here breaks that
// test.
std::string document(const CMovieList& list, int type, bool menu = false, const std::string& label = "NEW",
    const std::string& publisher = "Brovak Software")
{
    VcdXmlInput in;
    in.videoType = type;
    in.volumeLabel = label;
    in.publisher = publisher;
    in.withMenu = menu;
    in.movies = list.First();
    return BuildVcdXml(in);
}

TEST(VcdXml, TwoMoviesOnAVcdMatchTheGoldenFile)
{
    Movies m({ "/movies/first.mpg", "/movies/second.mpg" });
    std::string golden = TempDir::read(sourcePath("videocd/tests/fixtures/two-movie-vcd.xml"));
    // Stops with a message of its own when there is no golden text, before a comparison that would
    // print the whole document.
    ASSERT_FALSE(golden.empty());
    // Compared byte for byte. The writer ends its lines with \r\n, so the golden file has to keep
    // those line ends too.
    EXPECT_EQ(document(m.list, 2), golden);
}

TEST(VcdXml, ClassVersionAndLinks)
{
    Movies one({ "/a.mpg" });
    std::string svcd = document(one.list, 3);
    EXPECT_NE(svcd.find("class=\"svcd\" version=\"1.0\""), std::string::npos);
    // One movie: its playlist is its own previous and next.
    EXPECT_NE(svcd.find("  <playlist id=\"play1-movie1\">\r\n"
                        "   <prev ref=\"play1-movie1\"/>\r\n"
                        "   <next ref=\"play1-movie1\"/>\r\n"),
        std::string::npos);
    EXPECT_NE(document(one.list, 7).find("class=\"hqvcd\" version=\"1.0\""), std::string::npos);
    // The first argument is the depth, one blank for each level, and the texts after the id fill
    // the line's gaps in order. An id without a string gives an empty text, not even a line end.
    EXPECT_EQ(XmlLine(3, IDS_XML_LOOP, "immediate", "1"), "   <loop jump-timing=\"immediate\">1</loop>\r\n");
    EXPECT_EQ(XmlLine(0, 9999), "");
}

TEST(VcdXml, ValuesAreEscaped)
{
    // One path with the five characters that XML reserves. Each must be replaced once only: a
    // second pass over the result would turn &lt; into &amp;lt;.
    Movies m({ "/x/Tom & \"Jerry\" <1>'s.mpg" });
    std::string doc = document(m.list, 2, false, "A&B", "<me>");
    EXPECT_NE(doc.find("src=\"/x/Tom &amp; &quot;Jerry&quot; &lt;1&gt;&apos;s.mpg\""), std::string::npos);
    EXPECT_NE(doc.find("<volume-id>A&amp;B</volume-id>"), std::string::npos);
    EXPECT_NE(doc.find("<publisher-id>&lt;me&gt;</publisher-id>"), std::string::npos);
    // Beyond ASCII, and tabs and line breaks (which an attribute would turn into blanks), as
    // character references: vcdxbuild takes the document's own bytes for Latin-1.
    EXPECT_EQ(XmlEscape("Vid\xC3\xA9os/\xE2\x82\xAC\t\xF0\x9F\x8E\xAC\n.mpg"),
        "Vid&#xE9;os/&#x20AC;&#x9;&#x1F3AC;&#xA;.mpg");
}

TEST(VcdXml, WhatTheDocumentAndTheLabelCanHold)
{
    // XML can hold a tab and any proper UTF-8 letter, but no bell, and no bytes that are not
    // UTF-8: a lone \xE9, an overlong form or a surrogate. The label takes less and names what
    // does not fit, each character once, so the three \xC3\xA9 give one. Text the document cannot
    // hold gives "?".
    struct Case {
        const char* text;
        bool holds;
        const char* labelMisfits;
    } cases[] = {
        { "HOLIDAY 2024", true, "" },
        { "Vid\xC3\xA9os \xC3\xA9t\xC3\xA9", true, "\xC3\xA9" },
        { "a\tb", true, "\t" },
        { "bell\x07", false, "?" },
        { "latin1 \xE9t\xE9", false, "?" },
        { "overlong \xC0\xAF", false, "?" },
        { "surrogate \xED\xA0\x80", false, "?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlHolds(c.text), c.holds);
        EXPECT_EQ(VolumeLabelMisfits(c.text), c.labelMisfits);
    }
}

TEST(VcdXml, MenuPagesOfFiveMovies)
{
    // Five movies need two menu pages: the first takes movies 1 to 4, the second movie 5. Each
    // page has its own still.
    Movies m({ "/1.mpg", "/2.mpg", "/3.mpg", "/4.mpg", "/5.mpg" }, { "/s1.mpg", "/s2.mpg" });
    std::string doc = document(m.list, 2, true);
    EXPECT_NE(doc.find(" <segment-items>\r\n"
                       "  <segment-item src=\"/s1.mpg\" id=\"seg1-still\"/>\r\n"
                       "  <segment-item src=\"/s2.mpg\" id=\"seg2-still\"/>\r\n"
                       " </segment-items>\r\n"),
        std::string::npos);
    // The second page starts its numbers at 5, so a movie keeps its number across pages. With two
    // pages, previous and next both lead to the other one, and return goes to the first.
    EXPECT_NE(doc.find("  <selection id=\"sel2-still2\">\r\n"
                       "   <bsn>5</bsn>\r\n"
                       "   <prev ref=\"sel1-still1\"/>\r\n"
                       "   <next ref=\"sel1-still1\"/>\r\n"
                       "   <return ref=\"sel1-still1\"/>\r\n"
                       "   <wait>-1</wait>\r\n"
                       "   <loop jump-timing=\"immediate\">1</loop>\r\n"
                       "   <play-item ref=\"seg2-still\"/>\r\n"
                       "   <select ref=\"play5-movie5\"/>\r\n"
                       "  </selection>\r\n"),
        std::string::npos);
    // The text runs from next straight to wait, which shows that the first page has no return
    // line.
    EXPECT_NE(doc.find("  <selection id=\"sel1-still1\">\r\n"
                       "   <bsn>1</bsn>\r\n"
                       "   <prev ref=\"sel2-still2\"/>\r\n"
                       "   <next ref=\"sel2-still2\"/>\r\n"
                       "   <wait>-1</wait>\r\n"),
        std::string::npos);
    // The page closes right after movie 4, so the fifth has not slipped in.
    EXPECT_NE(doc.find("<select ref=\"play4-movie4\"/>\r\n  </selection>"), std::string::npos);
    // A movie returns to the page that lists it, so the fifth goes back to the second page and not
    // to the first.
    EXPECT_NE(
        doc.find(
            "   <return ref=\"sel2-still2\"/>\r\n   <wait>0</wait>\r\n   <play-item ref=\"seq5-movie\"/>"),
        std::string::npos);
}

// The imager's own DTD and vcdxbuild.
class VcdXmlPeer : public ::testing::Test
{
protected:
    // Takes the DTD from the installed vcdxbuild, so documents are checked against the tool that
    // will read them. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        dtd_ = dir_.file("videocd.dtd");
        int status = 0;
        // run() adds 2>&1 after this redirection, so both streams go into the file and the
        // returned text is empty. The exit status is what tells whether it worked.
        run("vcdxbuild --dump-dtd > " + quote(dtd_), &status);
        ASSERT_EQ(status, 0);
    }
    // Writes the document over the last one and has xmllint check it against the DTD. A failure
    // does not end the test, so the documents after it are still checked; what names the one that
    // failed.
    void validate(const std::string& doc, const std::string& what)
    {
        std::string xml = dir_.write("check.xml", doc);
        int status = 0;
        std::string out = run("xmllint --noout --dtdvalid " + quote(dtd_) + " " + quote(xml), &status);
        EXPECT_EQ(status, 0) << what << "\n" << out;
    }
    TempDir dir_;
    std::string dtd_;
};

TEST_F(VcdXmlPeer, DocumentsAreValid)
{
    Movies five({ "/1.mpg", "/2.mpg", "/3.mpg", "/4.mpg", "/5.mpg" }, { "/s1.mpg", "/s2.mpg" });
    // Only the form of the document is checked here, so these paths need not lead to real files.
    Movies two({ "/a & b.mpg", "/<c>.mpg" });
    validate(document(five.list, 2), "five, VCD");
    validate(document(five.list, 3, true), "five, SVCD, menu");
    validate(document(two.list, 2, false, "L&<>\"'", "P&"), "escaped values");
}

TEST_F(VcdXmlPeer, VcdxbuildBuildsTheImages)
{
    // A file name that needs escaping and one beyond ASCII, beside the plain ones.
    std::string vcd = dir_.file("tom & \"jerry\" <1>'s \xC3\xA9t\xC3\xA9.mpg");
    // The movie really exists under the awkward name. vcdxbuild can open it only if the escaped
    // path in the document reads back as the same bytes.
    std::filesystem::copy_file(sourcePath("videocd/tests/fixtures/ntsc-vcd.mpg"), vcd);
    std::string svcd = sourcePath("videocd/tests/fixtures/ntsc-svcd.mpg");
    struct Case {
        int type;
        int count;
    };
    // Types 2 and 3, each with one, two and five movies.
    for (Case c :
        { Case { 2, 1 }, Case { 2, 2 }, Case { 2, 5 }, Case { 3, 1 }, Case { 3, 2 }, Case { 3, 5 } }) {
        SCOPED_TRACE(std::to_string(c.type) + " x" + std::to_string(c.count));
        // The same movie repeated count times, so that more tracks need no more fixtures.
        Movies m(std::vector<std::string>((size_t)c.count, c.type == 2 ? vcd : svcd));
        std::string xml = dir_.write("disc.xml", document(m.list, c.type, false, "HOLIDAY", "Ada & Co"));
        std::string cue = dir_.file("disc.cue"), bin = dir_.file("disc.bin");
        int status = 0;
        // Runs in the temporary folder, so that anything the tool leaves in its working folder
        // lands there. Because of the &&, a failed cd shows in the status as well.
        std::string out = run("cd " + quote(dir_.path().string()) + " && vcdxbuild -q -c " + quote(cue)
                + " -b " + quote(bin) + " " + quote(xml),
            &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_TRUE(std::filesystem::exists(cue));
        ASSERT_GT(std::filesystem::file_size(bin), 0u);
        // Reads the finished image back with a separate tool. "Ada & Co" was written as &amp; in
        // the document and must be a plain ampersand again on the disc.
        std::string info = run("vcd-info --no-banner --cue-file " + quote(cue));
        EXPECT_NE(info.find(c.type == 2 ? "VCD 2.0" : "SVCD"), std::string::npos) << info;
        EXPECT_NE(info.find("HOLIDAY"), std::string::npos) << info;
        EXPECT_NE(info.find("Ada & Co"), std::string::npos) << info;
        // Without this the next round's size check could be met by the image of this one.
        std::filesystem::remove(bin);
    }
}

} // namespace
