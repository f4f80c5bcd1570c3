// Label-stock files: places, sizes and the first place of the wanted kind; files that cannot
// be stocks read as "unknow" without waiting or reading without end.
#include "labeldoc/document/LabelStock.h"
#include "labeldoc/document/StockIni.h"
#include "labeldoc/document/tests/DocumentTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Copies `before` into the stock first, so a test can preset fields and then see which of them
// reading leaves alone. The kind is set on the stock as well as passed to the reader.
CLabelStock read(const std::string& path, const char* kind, const CLabelStock& before = CLabelStock())
{
    CLabelStock stock = before;
    stock.m_strKind = kind;
    ReadLabelStock(stock, CString(path), kind);
    return stock;
}

// Place 1 is a jewel back and place 2 a disc, so a test asking for a disc must pass over the first
// place. Place 2 has both left and top at -1 with right and bottom offsets given, and its section
// name is in capitals while that of place 1 is not.
const char* const kTwoKinds = "[general]\r\nname = Two kinds\r\npaper width=21000\r\npaper height=29700\r\n"
                              "label number=2\r\n"
                              "[label.1]\r\nsource.1=cd jewel back\r\nleft offset=100\r\ntop offset=200\r\n"
                              "width=15100\r\nheight=11800\r\n"
                              "[LABEL.2]\r\nsource.1=cd disc\r\nleft offset=-1\r\nright offset=1000\r\n"
                              "top offset=-1\r\nbottom offset=500\r\nwidth=11700\r\nheight=11600\r\n"
                              "hole.1.width=4100\r\nhole.1.height=4000\r\n";
} // namespace

TEST(LabelStock, TheFirstPlaceOfTheKindSizesTheStock)
{
    ScratchFolder scratch;
    const CLabelStock stock = read(scratch.write("two.ini", kTwoKinds), "cd disc");
    EXPECT_STREQ((LPCTSTR)stock.m_strName, "Two kinds");
    // The count covers places of both kinds; only the place whose source matches the wanted kind
    // is marked for print.
    EXPECT_EQ(stock.m_nLabelCount, 2);
    EXPECT_FALSE(stock.m_labels[0].m_bUseForPrint);
    EXPECT_TRUE(stock.m_labels[1].m_bUseForPrint);
    // Offsets of -1 measure from the right and bottom edges.
    const RECT r = stock.m_labels[1].m_rcLabel;
    // This gives 8300 for the left edge, and the next line gives 17600 for the top.
    EXPECT_EQ(r.left, 21000 - 1000 - 11700);
    EXPECT_EQ(r.top, 29700 - 500 - 11600);
    EXPECT_EQ(r.right - r.left, 11700);
    // The stock takes its size from place 2, the first of the wanted kind. Taking it from place 1
    // would give 15100 by 11800.
    EXPECT_EQ(stock.m_nLabelWidth, 11700);
    EXPECT_EQ(stock.m_nLabelHeight, 11600);
    EXPECT_EQ(stock.m_nHoleWidth, 4100);
    EXPECT_EQ(stock.m_nPaperHeight, 29700);
}

TEST(LabelStock, CountsAndKindsOutsideTheRulesReadAsUnknown)
{
    ScratchFolder scratch;
    CLabelStock before;
    // An arbitrary width that none of the case files contains, so finding it afterwards shows that
    // reading did not touch the field.
    before.m_nLabelWidth = 777;
    // The cases are no places at all, a negative count, a kind in capitals, and a kind that no
    // place has. The negative count hides a [label.1] that would otherwise match. The third shows
    // that the kind's value is compared with its case, although section and key names are not.
    const struct {
        const char* file;
        const char* kind;
        int count;
    } cases[] = {
        { "[general]\nlabel number=0\n", "cd disc", 0 },
        { "[general]\nlabel number=-3\n[label.1]\nsource.1=cd disc\nwidth=5\n", "cd disc", 0 },
        { "[general]\nlabel number=1\n[label.1]\nsource.1=CD DISC\nwidth=5\n", "cd disc", 1 },
        { "[general]\nlabel number=2\n[label.1]\nsource.1=cd disc\n", "cd jewel back", 2 },
    };
    for (const auto& c : cases) {
        const CLabelStock stock = read(scratch.write("case.ini", c.file), c.kind, before);
        EXPECT_STREQ((LPCTSTR)stock.m_strName, "unknow") << c.file;
        EXPECT_TRUE(stock.m_strPath.IsEmpty()) << c.file;
        EXPECT_EQ(stock.m_nLabelWidth, 777) << c.file; // sizes keep what they held
        // The count is stored even when the stock reads as unknown: 1 and 2 in the last two cases,
        // where places exist but none matches, and 0 for the count of -3.
        EXPECT_EQ(stock.m_nLabelCount, c.count) << c.file;
    }
}

TEST(LabelStock, MoreThanTwelvePlacesFillTwelve)
{
    ScratchFolder scratch;
    std::string file = "[general]\nlabel number=14\n";
    // Each place is as wide as its number, so a width read back tells which place it came from.
    for (int n = 1; n <= 14; ++n)
        file += "[label." + std::to_string(n) + "]\nsource.1=cd disc\nwidth=" + std::to_string(n) + "\n";
    const CLabelStock stock = read(scratch.write("many.ini", file), "cd disc");
    EXPECT_EQ(stock.m_nLabelCount, 12);
    // Index 11 is the twelfth place and must hold width 12; places 13 and 14 are dropped. The
    // stock's own width is 1 because place 1 already matches the kind.
    EXPECT_EQ(stock.m_labels[11].m_rcLabel.right - stock.m_labels[11].m_rcLabel.left, 12);
    EXPECT_EQ(stock.m_nLabelWidth, 1);
}

TEST(LabelStock, OnlySmallRegularFilesAreRead)
{
    ScratchFolder scratch;
    const std::string fifo = scratch.path() + "fifo.ini";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a reader that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The content starts as a valid stock and is padded with semicolons, so it exceeds kMaxBytes
    // by the length of kTwoKinds. Without the size limit it could be read as "Two kinds", so the
    // name tells the two outcomes apart.
    const std::string large
        = scratch.write("large.ini", std::string(kTwoKinds) + std::string(StockIni::kMaxBytes, ';'));
    // Besides the FIFO and the large file, these are a device that never reaches its end, a folder
    // and a path that does not exist.
    for (const std::string& path :
        { fifo, std::string("/dev/zero"), large, scratch.path(), scratch.path() + "none.ini" }) {
        const CLabelStock stock = read(path, "cd disc");
        EXPECT_STREQ((LPCTSTR)stock.m_strName, "unknow") << path;
    }
}

TEST(LabelStock, HugeNumbersStayWithinTheCoordinateRange)
{
    ScratchFolder scratch;
    // The paper width does not fit in 32 bits, and taking the right offset, the lowest 32-bit
    // value, away from it would overflow an int. A left offset of -1 forces that subtraction.
    const CLabelStock stock
        = read(scratch.write("huge.ini",
                   "[general]\nlabel number=1\npaper width=99999999999\n[label.1]\nsource.1=cd disc\n"
                   "left offset=-1\nright offset=-2147483648\nwidth=2147483647\nheight=-5\n"),
            "cd disc");
    EXPECT_LE(stock.m_labels[0].m_rcLabel.left, 2000000);
    // A negative height reads as 0, while the largest positive width must still come out above 0
    // rather than wrap round.
    EXPECT_EQ(stock.m_nLabelHeight, 0);
    EXPECT_GT(stock.m_nLabelWidth, 0);
}

TEST(LabelStock, ShippedStocksAllReadForTheirKind)
{
    const struct {
        const char* file;
        const char* kind;
        int width, height;
    } shipped[] = {
        { "disc/plain paper(A4).ini", "cd disc", 12000, 12000 },
        { "disc/two labels, standard hole (A4).ini", "cd disc", 11700, 11700 },
        { "disc/two labels, full face (Letter).ini", "cd disc", 11700, 11700 },
        { "front inside/Plain Paper (A4).ini", "cd jewel front", 12000, 12000 },
        { "front inside/slim case insert (A4).ini", "cd jewel front", 12000, 12000 },
        { "back/Plain Paper(A4).ini", "cd jewel back", 15100, 11800 },
        { "back/two back inserts (A4).ini", "cd jewel back", 15100, 11800 },
    };
    for (const auto& s : shipped) {
        // The file names are relative to the stock folder, so this test depends on the shipped
        // files being found there.
        const CLabelStock stock = read(std::string((LPCTSTR)StockFolder()) + s.file, s.kind);
        EXPECT_FALSE(stock.m_strPath.IsEmpty()) << s.file;
        EXPECT_EQ(stock.m_nLabelWidth, s.width) << s.file;
        EXPECT_EQ(stock.m_nLabelHeight, s.height) << s.file;
        // Checks every place, not just the one that sizes the stock: a place reaching past the
        // paper would be partly lost in print.
        for (int i = 0; i < stock.m_nLabelCount; ++i) {
            const RECT r = stock.m_labels[i].m_rcLabel;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= stock.m_nPaperWidth
                && r.bottom <= stock.m_nPaperHeight)
                << s.file << " place " << i + 1;
        }
    }
}

// Stock files written by hand or by other tools spell keys and sections in any case, as
// Windows profile files may.
TEST(LabelStock, KeysAndSectionsAreReadWhateverTheirCase)
{
    ScratchFolder scratch;
    // The names vary in case, but the value "cd disc" stays in lower case because kinds must match
    // exactly.
    const CLabelStock stock = read(scratch.write("cased.ini",
                                       "[General]\nName=Cased\nPaper Width=21590\nPAPER HEIGHT=27940\n"
                                       "Label Number=1\n[Label.1]\nSource.1=cd disc\nLeft Offset=300\n"
                                       "TOP OFFSET=400\nWidth=11800\nHeight=11700\nHole.1.Width=4000\n"
                                       "HOLE.1.HEIGHT=3900\n"),
        "cd disc");
    EXPECT_STREQ((LPCTSTR)stock.m_strName, "Cased");
    EXPECT_EQ(stock.m_nPaperWidth, 21590);
    EXPECT_EQ(stock.m_nPaperHeight, 27940);
    // Stops the test here if the count is wrong, so the checks below do not look at a place that
    // was never read.
    ASSERT_EQ(stock.m_nLabelCount, 1);
    EXPECT_TRUE(stock.m_labels[0].m_bUseForPrint);
    const RECT r = stock.m_labels[0].m_rcLabel;
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 400);
    EXPECT_EQ(r.right - r.left, 11800);
    EXPECT_EQ(r.bottom - r.top, 11700);
    EXPECT_EQ(stock.m_nHoleWidth, 4000);
    EXPECT_EQ(stock.m_nHoleHeight, 3900);
}
