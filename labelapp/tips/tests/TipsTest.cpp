// The tips file reader (skip rule, CR LF, wrapping, files without a tip) and the Tip of the
// Day dialog with its profile keys.
#include "labelapp/tips/TipDlg.h"
#include "labelapp/tips/TipFile.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using testing_support::TempDir;

namespace
{

// The tips a fresh reader gives in order, up to `count`; "<none>" where it gives up.
std::vector<std::string> tipsOf(const TempDir& dir, const std::string& bytes, int count)
{
    // A new reader for each call starts at the first byte, whatever the previous case left behind.
    zelvane::TipFile file;
    EXPECT_TRUE(file.Open(dir.write("tips.txt", bytes)));
    std::vector<std::string> tips;
    for (int i = 0; i < count; ++i) {
        std::string tip;
        tips.push_back(file.NextTip(tip) ? tip : "<none>");
    }
    return tips;
}

TEST(TipFileTest, SkipRuleLineEndsAndWrapping)
{
    TempDir dir;
    using Tips = std::vector<std::string>;
    // Exactly kMaxPiece characters, so whatever follows on the same line is read as a piece of its
    // own.
    const std::string piece(999, 'a');
    // The length of `expected` sets how many tips are asked for; one more than the file holds
    // shows the wrap. In "a rest that is skipped" the second piece is " rest\n", which begins with
    // a blank and so is passed over like a line of its own. In the last case 998 characters and
    // the CR make 999, and the LF is taken from beyond the piece.
    struct Case {
        const char* what;
        std::string bytes;
        Tips expected;
    } cases[] = {
        { "skipped lines", "; comment\n\n tip with a blank\n\ttab\nFirst\nSecond\n",
            { "First\n", "Second\n", "First\n" } },
        { "CR LF", "; c\r\n\r\nFirst\r\n \r\nSecond\r\n", { "First\n", "Second\n", "First\n" } },
        { "no final line end", "Only", { "Only", "Only" } },
        { "empty file", "", { "<none>", "<none>" } },
        { "only skipped lines", "; a\n\n b\r\n\r\n\t\n", { "<none>" } },
        { "1200 characters", piece + std::string(201, 'b') + "\n",
            { piece, std::string(201, 'b') + "\n", piece } },
        { "a rest that is skipped", piece + " rest\nNext\n", { piece, "Next\n" } },
        { "CR LF across a piece", std::string(998, 'c') + "\r\nNext\r\n",
            { std::string(998, 'c') + "\n", "Next\n" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipsOf(dir, c.bytes, (int)c.expected.size()), c.expected) << c.what;
}

TEST(TipFileTest, PositionsCarryOnFromWhereTheLastTipEnded)
{
    TempDir dir;
    zelvane::TipFile file;
    ASSERT_TRUE(file.Open(dir.write("tips.txt", "One\nTwo\nThree\n")));
    std::string tip;
    ASSERT_TRUE(file.NextTip(tip));
    const long after = file.Position();
    // "One\n" is four bytes, so the offset points at the T of "Two".
    EXPECT_EQ(after, 4);
    zelvane::TipFile again;
    ASSERT_TRUE(again.Open(dir.file("tips.txt")));
    ASSERT_TRUE(again.Seek(after));
    ASSERT_TRUE(again.NextTip(tip));
    EXPECT_EQ(tip, "Two\n");
    // Seek refuses a negative position before it touches the stream.
    EXPECT_FALSE(again.Seek(-1));
    EXPECT_FALSE(again.TimeStamp().empty());
    EXPECT_NE(again.TimeStamp().back(), '\n');
}

// The dialog reads and writes its profile through AfxGetApp(), so an application object has to
// exist before a dialog is constructed.
class TipApp : public CWinApp
{
public:
    TipApp()
        : CWinApp("zelvane-tips-test")
    {
    }
};

// Each test has its own settings directory, tips directory and application. Dialogs within one
// test share the profile, which is how one showing affects the next.
class TipDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        app_.SetRegistryKey("Kavora Zelvane");
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    CString path() const { return CString(dir_.file("tips.txt")); }
    // The fallback -99 is a value the dialog never stores under either key, so getting it back
    // means the key is absent.
    int profile(const char* key, int fallback = -99) { return (int)app_.GetProfileInt("Tip", key, fallback); }

    TempDir config_, dir_;
    TipApp app_;
};

TEST_F(TipDlgTest, EachShowingMovesOnByOneTipAndNextTipByAnother)
{
    dir_.write("tips.txt", "; tips\nOne\nTwo\nThree\n");
    {
        // The inner scopes matter: the destructor writes FilePos, and the next constructor reads
        // it. Here the comment line takes 7 bytes and "One\n" 4, so 11 is stored.
        CTipDlg dlg(nullptr, path());
        EXPECT_EQ(dlg.m_bStartup, 1);
        EXPECT_EQ(dlg.m_strTip, CString("One\n"));
    }
    {
        CTipDlg dlg(nullptr, path());
        EXPECT_EQ(dlg.m_strTip, CString("Two\n"));
        ASSERT_TRUE(dlg.Create(IDD_TIP));
        EXPECT_TRUE(dlg.GetDlgItem(IDC_NEXT_TIP)->IsWindowEnabled());
        // Reads "Three\n" and moves the position from 15 to 21, the end of the file.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEXT_TIP, BN_CLICKED), 0);
        CString shown;
        dlg.GetDlgItemText(IDC_TIP_TEXT, shown);
        EXPECT_EQ(shown, CString("Three\n"));
        dlg.DestroyWindow();
    }
    // Starts at 21, finds nothing more to read and goes round to the start, skipping the comment
    // line again.
    CTipDlg dlg(nullptr, path());
    EXPECT_EQ(dlg.m_strTip, CString("One\n")); // wrapped to the first tip
}

TEST_F(TipDlgTest, ClosingWithTheBoxClearedTurnsTipsOffAtStartUp)
{
    dir_.write("tips.txt", "One\n");
    CTipDlg dlg(nullptr, path());
    ASSERT_TRUE(dlg.Create(IDD_TIP));
    dlg.CheckDlgButton(IDC_TIP_STARTUP, BST_UNCHECKED);
    // OnOK reads the cleared box and writes the inverted value, hence the 1 expected below.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(profile("StartUp"), 1);
    // The first dialog still exists here, so the choice must have been stored by OnOK and not by
    // the destructor.
    CTipDlg next(nullptr, path());
    EXPECT_EQ(next.m_bStartup, 0);
}

TEST_F(TipDlgTest, AMissingFileShowsItsNoticeAndStoresNothing)
{
    CTipDlg dlg(nullptr, path());
    CString absent;
    absent.LoadString(IDS_FILE_ABSENT);
    EXPECT_EQ(dlg.m_strTip, absent);
    ASSERT_TRUE(dlg.Create(IDD_TIP));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_NEXT_TIP)->IsWindowEnabled());
    dlg.DestroyWindow();
    EXPECT_EQ(profile("FilePos"), -99);
}

TEST_F(TipDlgTest, AFileWithoutTipsOpensWithAnEmptyTipAndNoNextTip)
{
    // An empty file and one with only skipped lines take the same path: NextTip fails after its
    // wrap, m_bHasTips stays false and OnInitDialog disables the button.
    for (const char* bytes : { "", "; only\r\n\r\n comments\n" }) {
        dir_.write("tips.txt", bytes);
        CTipDlg dlg(nullptr, path());
        EXPECT_EQ(dlg.m_strTip, CString());
        ASSERT_TRUE(dlg.Create(IDD_TIP));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_NEXT_TIP)->IsWindowEnabled());
        dlg.DestroyWindow();
    }
}

TEST_F(TipDlgTest, AReplacedFileStartsAgainAndABadPositionIsReportedOnce)
{
    dir_.write("tips.txt", "One\nTwo\n");
    {
        // Leaves the file's real time stamp and position 4 in the profile; without the changed
        // stamp below, the next dialog would show "Two\n".
        CTipDlg dlg(nullptr, path());
    }
    // Another time stamp: from the first tip again.
    app_.WriteProfileString("Tip", "TimeStamp", "Thu Jan  1 00:00:00 1970");
    {
        CTipDlg dlg(nullptr, path());
        EXPECT_EQ(dlg.m_strTip, CString("One\n"));
    }
    // The previous dialog stored the matching time stamp again, so this position is not reset to 0
    // and reaches Seek, which refuses it.
    app_.WriteProfileInt("Tip", "FilePos", -5);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    {
        CTipDlg dlg(nullptr, path());
        // The constructor returns after the message without reading, so no tip is shown, but the
        // stream is back at 0 and the destructor stores that.
        EXPECT_EQ(dlg.m_strTip, CString());
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    CString trouble;
    trouble.LoadString(IDS_CORRUPT_FILE);
    EXPECT_EQ(CString(boxes.boxes()[0].text), trouble);
    CTipDlg dlg(nullptr, path());
    EXPECT_EQ(dlg.m_strTip, CString("One\n"));
}

// Pixels of the rectangle that satisfy `keep`.
int countPixels(const QImage& shot, const CRect& r, const std::function<bool(QRgb)>& keep)
{
    // Right and bottom edges are excluded, as in CRect, so a rectangle that matches throughout
    // gives Width() * Height().
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += keep(shot.pixel(x, y)) ? 1 : 0;
    return n;
}

TEST_F(TipDlgTest, TheStartUpTipShowsItsWhiteBandWithTheBulbAndTheHeading)
{
    dir_.write("tips.txt", "One\n");
    CTipDlg dlg(nullptr, path());
    QImage shot;
    CRect area;
    QTimer poll;
    // DoModal does not return until the dialog ends, so the picture has to be taken from a timer
    // that runs inside its message loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dlg.m_hWnd || !dlg.IsWindowVisible())
            return;
        // Stopped before pumping, since the pump could otherwise fire the timer again and enter
        // this callback a second time.
        poll.stop();
        gui_test::pump();
        area = gui_test::clientRectOf(&dlg, IDC_TIP_BULB);
        shot = gui_test::widget(&dlg)->grab().toImage();
        // Ends the modal loop; without it DoModal below would wait for a click.
        dlg.EndDialog(IDOK);
    });
    poll.start(5);
    dlg.DoModal();
    ASSERT_FALSE(shot.isNull());

    CBitmap bulb;
    ASSERT_TRUE(bulb.LoadBitmap(IDB_LIGHTBULB));
    BITMAP info {};
    bulb.GetBitmap(&info);
    // Inside the black frame around the band: the bulb's pixels, then the heading.
    const CRect picture(area.left + 1, area.top + 1, area.left + info.bmWidth, area.top + info.bmHeight);
    const CRect heading(picture.right, picture.top, area.right - 1, picture.bottom);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&bulb);
    int differing = 0;
    for (int y = picture.top; y < picture.bottom; ++y)
        for (int x = picture.left; x < picture.right; ++x) {
            const QRgb c = shot.pixel(x, y);
            // Offsets count from the corner of `area`, where OnPaint puts the bitmap's pixel (0,
            // 0); the first pixel compared is therefore (1, 1).
            differing += memory.GetPixel(x - area.left, y - area.top) != RGB(qRed(c), qGreen(c), qBlue(c));
        }
    memory.SelectObject(old);
    EXPECT_EQ(differing, 0);
    const auto white = [](QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; };
    const auto ink = [](QRgb c) { return qRed(c) < 0x80 && qGreen(c) < 0x80 && qBlue(c) < 0x80; };
    EXPECT_GT(countPixels(shot, heading, ink), 50); // "Did you know..."
    // Beyond the heading's text the band is white down to its bottom right corner.
    const CRect rest(heading.right - 20, heading.top, heading.right, area.bottom - 1);
    // The strip is 20 pixels wide and runs below the heading to the band's lower frame, so a
    // single pixel of another colour fails the test.
    EXPECT_EQ(countPixels(shot, rest, white), rest.Width() * rest.Height());
}

} // namespace
