// The colour button: its colour and notices, its picture, the palette's cells, placement
// and picking (cells, any pixel of the screen, the custom-colour dialog), the pipette cursor.
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/ColorPalette.h"
#include "labelapp/propbar/tests/PropbarTesting.h"
#include "platform/mfc/mfctesting.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <tuple>

using namespace propbar_test;
using gui_test::pump;

namespace
{

// The host counts the notices of the button under this id.
constexpr int kButtonId = 1016;

// Puts a colour button into a host window that records the commands it gets, so that tests can
// count the notices.
class ColorButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives a client area of 40 x 20 pixels, on which the coordinates of the painting test
        // depend.
        ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 60, 40), &host, kButtonId));
        pump();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, so the window may not exist.
        if (button.m_hWnd)
            button.DestroyWindow();
        pump();
    }
    // Presses the button and leaves the pointer at a screen point, as a drag does.
    void pressAndDragTo(CPoint screen)
    {
        // The press opens the palette. The move and the release are then sent straight to the
        // palette's window, in its own client coordinates, which may lie outside its area.
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        pump();
        // A failure here leaves this helper but not the calling test.
        ASSERT_TRUE(button.IsPaletteOpen());
        HWND palette = button.GetPaletteWindow();
        CPoint client = screen;
        ::ScreenToClient(palette, &client);
        ::SendMessage(palette, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        ::SendMessage(palette, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
        pump();
    }
    // Declared before the button, so it is destroyed after it.
    Host host;
    CColorButton button;
};

} // namespace

// The silent setter changes the colour and nothing else; the other one also posts a notice, which
// reaches the parent when the queue is pumped.
TEST_F(ColorButtonTest, StartsWithoutAColourAndTellsTheParentOnlyWhenAsked)
{
    // Magenta is what the button reports before a colour is set.
    EXPECT_EQ(button.GetColor(), RGB(255, 0, 255));
    button.SetColorSilently(RGB(1, 2, 3));
    pump();
    EXPECT_EQ(host.clicks(kButtonId), 0);
    button.SetColor(RGB(4, 5, 6));
    EXPECT_EQ(host.clicks(kButtonId), 0) << "the notice is posted";
    pump();
    EXPECT_EQ(host.clicks(kButtonId), 1);
    // As in a real click notice, lParam carries the window of the button.
    EXPECT_EQ(host.commands.back().second, (LPARAM)button.m_hWnd);
    EXPECT_EQ(button.GetColor(), RGB(4, 5, 6));
}

// A COLORREF keeps red in its low byte, so printing it as one hex number would reverse the order.
// The second case checks the leading zeros: 0, 10 and 171 give 00, 0A and AB.
TEST(ColorHexText, RedGreenBlueInUppercaseHex)
{
    EXPECT_EQ(ColorHexText(RGB(255, 128, 0)), CString("#FF8000"));
    EXPECT_EQ(ColorHexText(RGB(0, 10, 171)), CString("#000AAB"));
}

TEST_F(ColorButtonTest, PaintsTheSwatchFrameAndArrow)
{
    button.SetColorSilently(RGB(10, 200, 30));
    repaint(button.m_hWnd);
    // 40 x 20 client: swatch (3, 3)-(37, 17).
    const COLORREF face = GetSysColor(COLOR_BTNFACE), dark = GetSysColor(COLOR_3DDKSHADOW);
    // The right and bottom edges of the swatch are exclusive, so x = 37 is already the white line.
    // The arrow's left edge moves one pixel to the right per row, from 33 to its tip at 35, which
    // leaves (32, 16) outside it.
    const struct {
        int x, y;
        COLORREF expected;
    } cases[] = {
        { 10, 10, RGB(10, 200, 30) }, // swatch
        { 0, 0, RGB(255, 255, 255) }, // raised frame, top-left
        { 39, 19, dark }, // and bottom-right
        { 1, 1, face }, // inner frame
        { 10, 2, dark }, // dark line above the swatch
        { 2, 10, dark }, // and left of it
        { 37, 5, RGB(255, 255, 255) }, // white line on the right
        { 33, 15, RGB(0, 0, 0) }, // arrow, first row
        { 34, 16, RGB(0, 0, 0) }, // second
        { 35, 17, RGB(0, 0, 0) }, // tip
        { 32, 16, face }, // beside the arrow
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixel(button.m_hWnd, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(ColorPalette, CellsAndTheirColours)
{
    using color_palette::CellAt;
    using color_palette::CellColor;
    // Web colours fill columns 1 to 18, with black in the first cell and white in the last.
    EXPECT_EQ(CellColor(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(CellColor(18, 11), RGB(255, 255, 255));
    // Column 0 has white at the top and black at the bottom. Row 10 is one of eleven steps above
    // black: 255 / 11 = 23, rounded down.
    EXPECT_EQ(CellColor(0, 11), RGB(0, 0, 0));
    EXPECT_EQ(CellColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(CellColor(0, 10), RGB(23, 23, 23));
    // Web colour channels are multiples of 51, here 1 x 51 and, in the next line, 3 x 51 = 153.
    EXPECT_EQ(CellColor(7, 0), RGB(51, 0, 0));
    EXPECT_EQ(CellColor(2, 7), RGB(153, 51, 51));
    // Every one of the 216 web colours appears once.
    std::set<COLORREF> colours;
    // 12 rows of 18 columns make 216 cells, as many as 6 x 6 x 6 channel values. The set drops
    // duplicates, so one repeated colour would make it smaller.
    for (int row = 0; row < 12; ++row)
        for (int column = 1; column <= 18; ++column)
            colours.insert(CellColor(column, row));
    EXPECT_EQ(colours.size(), 216u);

    // Cells repeat every 10 pixels and are numbered column + row x 19. The point (15, 25) is in
    // column 1, row 2, which gives 39; coordinates that are multiples of 10 fall on the grid and
    // give -1.
    EXPECT_EQ(CellAt(5, 5), 0);
    EXPECT_EQ(CellAt(15, 5), 1);
    EXPECT_EQ(CellAt(15, 25), 1 + 2 * 19);
    EXPECT_EQ(CellAt(185, 115), 18 + 11 * 19);
    EXPECT_EQ(CellAt(10, 5), -1) << "grid line";
    EXPECT_EQ(CellAt(5, 20), -1) << "grid line";
}

// Follows the two-click way of choosing: one click opens the palette and a second one on a cell
// takes its colour and closes it.
TEST_F(ColorButtonTest, ThePaletteOpensBelowTheButtonAndClosesWithTheChosenColour)
{
    button.SetColorSilently(RGB(1, 2, 3));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    ASSERT_TRUE(button.IsPaletteOpen());
    HWND palette = button.GetPaletteWindow();
    CRect buttonRect, paletteRect;
    button.GetWindowRect(&buttonRect);
    ::GetWindowRect(palette, &paletteRect);
    // A rectangle's bottom is exclusive, so the palette starts on the button's last pixel row and
    // overlaps it by one.
    EXPECT_EQ(paletteRect.TopLeft(), CPoint(buttonRect.left, buttonRect.bottom - 1));
    // 19 columns of 10 pixels and a closing grid line make 191. The 12 rows need 121, which leaves
    // the rest of the 150 for the lower area.
    EXPECT_EQ(paletteRect.Size(), CSize(191, 150));
    EXPECT_EQ(::GetCapture(), palette);
    char title[32] = "";
    ::GetWindowText(palette, title, sizeof title);
    EXPECT_STREQ(title, "Palatte");

    // The palette shows its cells, the opening colour and its hex text.
    repaint(palette);
    // (44, 14) lies in column 4, row 1, and (4, 104) in column 0, row 10.
    EXPECT_EQ(pixel(palette, 44, 14), color_palette::CellColor(4, 1));
    EXPECT_EQ(pixel(palette, 4, 104), color_palette::CellColor(0, 10));
    EXPECT_EQ(pixel(palette, 20, 134), RGB(1, 2, 3));
    EXPECT_EQ(pixel(palette, 60, 135), RGB(192, 192, 192)) << "light grey lower area";
    // Counts the pixels that differ from the grey background instead of comparing letters, whose
    // shape depends on the font.
    int ink = 0;
    for (int y = 127; y < 142; ++y)
        for (int x = 80; x < 140; ++x)
            ink += pixel(palette, x, y) != RGB(192, 192, 192);
    EXPECT_GT(ink, 20) << "hex text";
    // A press and release in place leaves it open for a second click.
    ::SendMessage(palette, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    pump();
    EXPECT_TRUE(button.IsPaletteOpen());
    // The second click takes the cell under the pointer.
    RECT window;
    ::GetWindowRect(palette, &window);
    CPoint onCell(window.left + 45, window.top + 15); // column 4, row 1
    CPoint client = onCell;
    ::ScreenToClient(palette, &client);
    ::SendMessage(palette, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    ::SendMessage(palette, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    ::SendMessage(palette, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    // The notice to the parent is posted, so it has to be pumped before it can be counted.
    pump();
    EXPECT_FALSE(button.IsPaletteOpen());
    EXPECT_FALSE(::IsWindow(palette));
    WNDCLASS wc;
    EXPECT_FALSE(::GetClassInfo(AfxGetInstanceHandle(), "ColorPalette", &wc)) << "unregistered when closed";
    EXPECT_EQ(button.GetColor(), color_palette::CellColor(4, 1));
    // One notice for the whole choice, although there were two presses.
    EXPECT_EQ(host.clicks(kButtonId), 1);
}

TEST_F(ColorButtonTest, DraggingOutsideThePalettePicksThePixelOfTheScreen)
{
    // A window of a known colour beside the button.
    Host other(CRect(500, 100, 560, 160));
    CClientDC dc(&other);
    // Fills the client area directly, so the pixel picked at (530, 130), the middle of this
    // window, has a known colour.
    dc.FillSolidRect(CRect(0, 0, 60, 60), RGB(12, 34, 56));
    pump();
    pressAndDragTo(CPoint(530, 130));
    EXPECT_FALSE(button.IsPaletteOpen());
    EXPECT_EQ(button.GetColor(), RGB(12, 34, 56));
    EXPECT_EQ(host.clicks(kButtonId), 1);
}

// The notice reports a change of colour, not a pick.
TEST_F(ColorButtonTest, ChoosingTheCurrentColourAgainSendsNoNotice)
{
    // The same cell that is picked below: 45 / 10 is column 4 and 15 / 10 is row 1.
    button.SetColorSilently(color_palette::CellColor(4, 1));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    HWND palette = button.GetPaletteWindow();
    ASSERT_TRUE(palette);
    repaint(palette);
    RECT window;
    ::GetWindowRect(palette, &window);
    pressAndDragTo(CPoint(window.left + 45, window.top + 15));
    // pressAndDragTo pressed once more: the palette was open, so the press went to it.
    EXPECT_FALSE(button.IsPaletteOpen());
    EXPECT_EQ(button.GetColor(), color_palette::CellColor(4, 1));
    EXPECT_EQ(host.clicks(kButtonId), 0);
}

// The cells end 121 pixels down, so a release at 135 is over the lower area and picks neither a
// cell nor the pixel there.
TEST_F(ColorButtonTest, ReleasingOverTheLowerAreaKeepsTheOpeningColour)
{
    button.SetColorSilently(RGB(9, 9, 9));
    // Opened first to learn where the palette stands, as the point to drag to is relative to it.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    HWND palette = button.GetPaletteWindow();
    RECT window;
    ::GetWindowRect(palette, &window);
    pressAndDragTo(CPoint(window.left + 100, window.top + 135));
    EXPECT_FALSE(button.IsPaletteOpen());
    EXPECT_EQ(button.GetColor(), RGB(9, 9, 9));
    EXPECT_EQ(host.clicks(kButtonId), 0);
}

TEST_F(ColorButtonTest, AClickOnTheButtonWhileThePaletteIsOpenChoosesNothing)
{
    // The pointer passed the custom-colour button (the palette gave up the mouse), then the
    // button itself was clicked: its own press and release, not a choice of the palette.
    button.SetColorSilently(RGB(40, 50, 60));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    ASSERT_TRUE(button.IsPaletteOpen());
    ::SendMessage(button.GetPaletteWindow(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    pump();
    ASSERT_TRUE(button.IsPaletteOpen());
    ::ReleaseCapture();
    // With the capture released, the press and the release are sent to the button itself. They
    // close the palette without a pick, so colour and notices stay as they were.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    pump();
    EXPECT_FALSE(button.IsPaletteOpen());
    EXPECT_EQ(button.GetColor(), RGB(40, 50, 60));
    EXPECT_EQ(host.clicks(kButtonId), 0);
}

TEST_F(ColorButtonTest, TheCustomButtonOpensTheColourDialog)
{
    // Two rounds: the dialog answers with a colour, which is taken and reported once, and then
    // with none, as when cancelled, which keeps the old colour and sends nothing.
    for (auto [answer, expected, notices] :
        { std::tuple { std::optional<COLORREF>(RGB(7, 8, 9)), RGB(7, 8, 9), 1 },
            std::tuple { std::optional<COLORREF>(), RGB(1, 1, 1), 0 } }) {
        // Both rounds use the same host, so its record is emptied to count each round alone.
        host.commands.clear();
        button.SetColorSilently(RGB(1, 1, 1));
        // The scripted answer stands in for the user, so the test does not wait at a dialog.
        mfc_testing::scriptColorDialogs({ answer });
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        pump();
        HWND palette = button.GetPaletteWindow();
        ASSERT_TRUE(palette);
        HWND custom = ::GetDlgItem(palette, color_palette::kCustomButtonId);
        ASSERT_TRUE(custom);
        ::SendMessage(
            palette, WM_COMMAND, MAKEWPARAM(color_palette::kCustomButtonId, BN_CLICKED), (LPARAM)custom);
        pump();
        EXPECT_FALSE(button.IsPaletteOpen());
        EXPECT_EQ(button.GetColor(), expected);
        EXPECT_EQ(host.clicks(kButtonId), notices);
        auto calls = mfc_testing::colorDialogCalls();
        ASSERT_FALSE(calls.empty());
        // The dialog starts from black, not from the button's current colour.
        EXPECT_EQ(calls.back().initial, 0u);
        EXPECT_TRUE(calls.back().flags & CC_FULLOPEN);
    }
}

// Checks the placement of the 191 x 150 palette where the usual spot, at the button's left edge
// and on its last row, would leave the screen. At the right it moves left until it ends at the
// edge, and at the left it starts at 0. At the bottom it goes to vert - 151, which covers the
// button instead of standing above it.
TEST(ColorPalette, StaysOnTheScreenAtTheRightAndBottomEdges)
{
    HDC screen = GetDC(nullptr);
    const int horz = GetDeviceCaps(screen, HORZRES), vert = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    Host owner;
    const struct {
        RECT button;
        POINT expected;
    } cases[] = {
        { { horz - 20, 100, horz, 120 }, { horz - 191, 119 } },
        { { -30, 100, 10, 120 }, { 0, 119 } },
        { { 100, vert - 20, 140, vert }, { 100, vert - 151 } },
    };
    for (const auto& c : cases) {
        HWND palette = color_palette::Open(owner.m_hWnd, c.button);
        ASSERT_TRUE(palette);
        RECT r;
        ::GetWindowRect(palette, &r);
        EXPECT_EQ(CPoint(r.left, r.top), CPoint(c.expected));
        color_palette::Close(palette);
    }
}

TEST_F(ColorButtonTest, ShowsThePipetteWhileThePaletteIsOpen)
{
    // A null cursor could equal a null GetCursor() below and pass, so it is ruled out first.
    ASSERT_TRUE(button.GetPipetteCursor());
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    ASSERT_TRUE(button.IsPaletteOpen());
    // The palette asks for the pipette (hit-test 0) or the arrow (HTCLIENT).
    button.SendMessage(WM_SETCURSOR, (WPARAM)button.m_hWnd, 0);
    EXPECT_EQ(::GetCursor(), button.GetPipetteCursor());
    button.SendMessage(WM_SETCURSOR, (WPARAM)button.m_hWnd, HTCLIENT);
    EXPECT_NE(::GetCursor(), button.GetPipetteCursor());
}
