// The hyperlink static: text and URL, fitting to the text, colours and the visited state,
// hovering, and OpenUrl with its browser fallback through a recording launcher.
#include "controls/HyperlinkStatic.h"
#include "controls/ProgramFolder.h"
#include "controls/tests/TestDialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "testing/TempDir.h"

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace controls_test;
using gui_test::pump;
using gui_test::widget;

namespace
{

// Runs the link control against a launcher that records what would be opened, so no browser
// starts. HyperlinkTest installs the launcher around each dialog test and puts the previous one
// back; the HyperlinkOpen tests that open something do the same by hand. OpenUrl first asks
// ShellOpen, and only when that fails looks up a browser command in the registry and hands it to
// Run. ScopedConfig gives that lookup an empty registry, so the settings of the machine don't
// decide the outcome.
class RecordingLauncher : public CHyperlinkStatic::Launcher
{
public:
    // The answer of ShellOpen. As with ShellExecute, values above 32 mean success, so 42 is a
    // working opener and a test sets 31 to make it fail.
    UINT shellResult = 42;
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> runs;

    UINT ShellOpen(const std::string& url, int) override
    {
        opened.push_back(url);
        return shellResult;
    }
    // Keeps each argument list as it came, so a test can see where one argument ends and the next
    // begins. The result 33 is a success too, but differs from 42, which tells the two routes
    // through OpenUrl apart.
    UINT Run(const std::vector<std::string>& argv, int) override
    {
        runs.push_back(argv);
        return 33;
    }
};

// A registry of its own for the test, in a temporary configuration folder.
class ScopedConfig
{
public:
    ScopedConfig()
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had_ = old != nullptr;
        // The value is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (old)
            old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    // The body runs before dir_ is destroyed, so the variable stops naming the folder while the
    // folder object still exists.
    ~ScopedConfig()
    {
        if (had_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Writes to whichever registry the environment names at the moment, so a ScopedConfig must be
    // alive. The null value name sets the key's default value, which is where a file type and its
    // open command are kept. A failed ASSERT_EQ leaves this helper only; the calling test goes on.
    static void setDefault(const char* key, const char* value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
        // The size of a REG_SZ value counts the terminating zero, hence the + 1.
        RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), (DWORD)strlen(value) + 1);
        RegCloseKey(k);
    }

private:
    testing_support::TempDir dir_;
    // Tells a variable that was not set from one that was set but empty; old_ is empty in both
    // cases.
    bool had_ = false;
    std::string old_;
};

class HyperlinkTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        previous = CHyperlinkStatic::SetLauncher(&launcher);
    }
    void TearDown() override
    {
        // The control code holds a pointer to the launcher member, so the previous one goes back
        // while the fixture still exists.
        CHyperlinkStatic::SetLauncher(previous);
        DialogFixture::TearDown();
    }
    // GetWindowRect answers in screen coordinates. Converted to the dialog's client area, the
    // places before and after a fit can be compared.
    CRect placeOf(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }
    RecordingLauncher launcher;
    CHyperlinkStatic::Launcher* previous = nullptr;
};

} // namespace

// Attaching fills in whichever half is missing: without a URL the control's text becomes the URL,
// and an empty control shows the URL that was set beforehand.
TEST_F(HyperlinkTest, TextAndUrlStandInForEachOther)
{
    CHyperlinkStatic fromText;
    ASSERT_TRUE(fromText.SubclassDlgItem(IDC_LINK, &dlg));
    EXPECT_EQ(fromText.GetUrl(), "http://example.invalid/");
    // A static control without SS_NOTIFY lets the mouse through to the dialog and would not see a
    // click.
    EXPECT_TRUE(fromText.GetStyle() & SS_NOTIFY);
    EXPECT_NE(fromText.GetPointerCursor(), nullptr);

    CHyperlinkStatic fromUrl;
    fromUrl.SetUrl("http://example.invalid/support");
    ASSERT_TRUE(fromUrl.SubclassDlgItem(IDC_LINK_EMPTY, &dlg));
    CString text;
    fromUrl.GetWindowText(text);
    EXPECT_STREQ(text, "http://example.invalid/support");
    fromText.UnsubclassWindow();
    fromUrl.UnsubclassWindow();
}

TEST_F(HyperlinkTest, FitsTheTextKeepingItsAlignment)
{
    struct Case {
        int id;
        DWORD style;
        const char* what;
    };
    const Case cases[] = { { IDC_FIT_LEFT, SS_LEFT, "left" }, { IDC_FIT_CENTER, SS_CENTER, "centre" },
        { IDC_FIT_RIGHT, SS_RIGHT, "right" } };
    for (const Case& k : cases) {
        // Measured before attaching, because SubclassDlgItem is the step that resizes the control.
        const CRect before = placeOf(dlg.GetDlgItem(k.id));
        CHyperlinkStatic link;
        ASSERT_TRUE(link.SubclassDlgItem(k.id, &dlg));
        CRect after = placeOf(&link);
        CSize extent;
        {
            // Works out the expected size independently of the control: its own font, or the
            // default GUI font if it has none, with the underline added.
            CClientDC dc(&link);
            LOGFONT lf {};
            CFont* own = link.GetFont();
            ::GetObject(own ? own->m_hObject : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
            lf.lfUnderline = TRUE;
            CFont underlined;
            underlined.CreateFontIndirect(&lf);
            CFont* old = dc.SelectObject(&underlined);
            extent = dc.GetTextExtent("Home page");
            // The underlined font is destroyed before the DC, and it must not be selected at that
            // point.
            dc.SelectObject(old);
        }
        EXPECT_EQ(after.Width(), extent.cx) << k.what;
        EXPECT_EQ(after.top, before.top) << k.what;
        EXPECT_EQ(after.Height(), extent.cy) << k.what;
        if (k.style == SS_LEFT) {
            EXPECT_EQ(after.left, before.left);
        } else if (k.style == SS_RIGHT) {
            EXPECT_EQ(after.right, before.right);
        } else {
            // Half of the width that was freed goes to the left: a control 100 wide with a text of
            // 61 moves its left edge by (100 - 61) / 2 = 19.
            EXPECT_EQ(after.left, before.left + (before.Width() - extent.cx) / 2);
        }
        link.UnsubclassWindow();
    }
}

TEST_F(HyperlinkTest, ColoursFollowHoverAndVisitedState)
{
    CHyperlinkStatic link;
    // A COLORREF keeps red in its lowest byte, so 0xEE0000 is a blue and 0x0000FF a pure red.
    EXPECT_EQ(link.GetNormalColor(), 0xEE0000u);
    EXPECT_EQ(link.GetVisitedColor(), 0x8B1A55u);
    EXPECT_EQ(link.GetHoverColor(), 0x0000FFu);
    EXPECT_EQ(link.GetUnderlineMode(), -1);
    // A colour of -1 for the hover state stands for the system's highlight colour.
    link.SetLinkColors(RGB(1, 2, 3), RGB(4, 5, 6), (COLORREF)-1);
    EXPECT_EQ(link.GetHoverColor(), ::GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_TRUE(link.SubclassDlgItem(IDC_LINK, &dlg));

    CDC* dc = CDC::FromHandle(::GetDC(link.m_hWnd));
    // The dialog hands its colour request on to the control.
    auto colourNow = [&] {
        // The dialog passes the request to the control, which sets the text colour in the given
        // DC; that is why the colour can be read from the same DC afterwards. The null brush
        // leaves the background unpainted.
        HBRUSH brush = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc->m_hDC, (LPARAM)link.m_hWnd);
        EXPECT_EQ(brush, (HBRUSH)::GetStockObject(NULL_BRUSH));
        return dc->GetTextColor();
    };
    EXPECT_EQ(colourNow(), RGB(1, 2, 3));
    link.SetVisitedState(TRUE);
    EXPECT_EQ(colourNow(), RGB(4, 5, 6));
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(link.IsHovering());
    // The link is still marked visited here, so hovering takes precedence over the visited colour.
    EXPECT_EQ(colourNow(), ::GetSysColor(COLOR_HIGHLIGHT));
    ::ReleaseDC(link.m_hWnd, dc->m_hDC);
    link.UnsubclassWindow();
}

TEST_F(HyperlinkTest, ClickOpensTheUrlAndReportsFailure)
{
    CHyperlinkStatic link;
    ASSERT_TRUE(link.SubclassDlgItem(IDC_LINK, &dlg));
    {
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(widget(&link), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        pump();
        ASSERT_EQ(launcher.opened.size(), 1u);
        EXPECT_EQ(launcher.opened[0], "http://example.invalid/");
        EXPECT_TRUE(link.GetVisitedState());
        EXPECT_TRUE(boxes.boxes().empty());
    }
    {
        // A failed open beeps, explains, and makes the link unvisited again.
        ScopedConfig config; // no browser registered
        platform::ScriptedMessageBoxes boxes;
        // 31 is the shell's code for a missing association. With no browser to fall back on, it
        // gets through to the message text.
        launcher.shellResult = 31;
        QTest::mouseClick(widget(&link), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        pump();
        EXPECT_FALSE(link.GetVisitedState());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
            "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename "
            "extension.");
        EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_FALSE(boxes.beeps().empty());
    }
    link.UnsubclassWindow();
}

TEST(HyperlinkOpen, ErrorTexts)
{
    EXPECT_STREQ(CHyperlinkStatic::OpenErrorText(2), "The specified file was not found.");
    EXPECT_STREQ(CHyperlinkStatic::OpenErrorText(26), "A sharing violation occurred. ");
    EXPECT_STREQ(CHyperlinkStatic::OpenErrorText(32), "The specified dynamic-link library was not found.");
    // A code without a text of its own puts its number into the message.
    EXPECT_STREQ(CHyperlinkStatic::OpenErrorText(99), "Unknown Error (99) occurred.");
    EXPECT_STREQ(CHyperlinkStatic::OpenErrorText(1), "Unknown Error (1) occurred.");
}

// The programs' link files name their help pages relative to the program's folder: such a
// name opens the file beside the program, wherever the folder was copied; addresses and names
// of nothing there go to the desktop as they are.
TEST(HyperlinkOpen, ARelativeNameOfAFileBesideTheProgramOpensThatFile)
{
    RecordingLauncher launcher;
    auto* previous = CHyperlinkStatic::SetLauncher(&launcher);
    const std::string folder = "hyperlink-pages-" + std::to_string(getpid());
    const std::string beside = std::string((LPCTSTR)GetProgramDir()) + folder;
    std::filesystem::create_directories(beside);
    std::ofstream(beside + "/page.htm") << "<p>page</p>\n";
    // The first link loses its line end and gains the program's folder. The second names the same
    // folder but no existing file, so it is passed on unchanged.
    const struct {
        std::string link, opened;
    } cases[] = {
        { folder + "/page.htm\r\n", beside + "/page.htm" },
        { folder + "/missing.htm", folder + "/missing.htm" },
        { "www.example.invalid", "www.example.invalid" },
        { "mailto:help@example.invalid", "mailto:help@example.invalid" },
        { beside + "/page.htm", beside + "/page.htm" },
    };
    for (const auto& c : cases) {
        // Emptied for each link, so comparing the whole list also proves that there was just one
        // call.
        launcher.opened.clear();
        EXPECT_EQ(CHyperlinkStatic::OpenUrl(c.link.c_str(), SW_SHOW), 42u) << c.link;
        EXPECT_EQ(launcher.opened, std::vector<std::string> { c.opened }) << c.link;
    }
    std::filesystem::remove_all(beside);
    CHyperlinkStatic::SetLauncher(previous);
}

TEST(HyperlinkOpen, FallsBackToTheBrowserCommandWithTheUrlAsOneArgument)
{
    RecordingLauncher launcher;
    auto* previous = CHyperlinkStatic::SetLauncher(&launcher);
    ScopedConfig config;

    // The desktop's opener works: nothing else runs. Line ends from a file are dropped.
    EXPECT_EQ(CHyperlinkStatic::OpenUrl("http://example.invalid/a\r\n", SW_SHOW), 42u);
    EXPECT_EQ(launcher.opened, (std::vector<std::string> { "http://example.invalid/a" }));
    EXPECT_TRUE(launcher.runs.empty());

    // It fails and no browser is registered: its error comes back.
    launcher.shellResult = 31;
    EXPECT_EQ(CHyperlinkStatic::OpenUrl("http://example.invalid/a", SW_SHOW), 31u);
    // Half a registration: .htm leads to htmlfile, but that has no open command yet, so the
    // opener's error 31 still comes back.
    ScopedConfig::setDefault(".htm", "htmlfile");
    EXPECT_EQ(CHyperlinkStatic::OpenUrl("http://example.invalid/a", SW_SHOW), 31u);
    EXPECT_TRUE(launcher.runs.empty());

    // The browser's command is cut before its placeholder; the URL (blanks, quotes and
    // shell characters included) is one argument of its own.
    struct Case {
        const char* command;
        std::vector<std::string> argv;
    };
    const std::string url = "http://example.invalid/x y\";rm -rf ~;$(id)";
    // Quotes around the program are removed and its blank survives. Whatever follows the
    // placeholder is dropped, so --new disappears, and a command without a placeholder gets the
    // URL at its end.
    const Case cases[] = {
        { "\"/opt/web browser/run\" -nohome \"%1\"", { "/opt/web browser/run", "-nohome", url } },
        { "/usr/bin/browse %1 --new", { "/usr/bin/browse", url } },
        { "/usr/bin/browse", { "/usr/bin/browse", url } },
    };
    for (const Case& k : cases) {
        launcher.runs.clear();
        ScopedConfig::setDefault("htmlfile\\shell\\open\\command", k.command);
        // 33 comes from Run and replaces the opener's 31. The newline added here must be gone from
        // the recorded argument.
        EXPECT_EQ(CHyperlinkStatic::OpenUrl((url + "\n").c_str(), SW_SHOW), 33u) << k.command;
        ASSERT_EQ(launcher.runs.size(), 1u);
        EXPECT_EQ(launcher.runs[0], k.argv) << k.command;
    }
    CHyperlinkStatic::SetLauncher(previous);
}
