// The icon push button: setter results, image placement, colour shift, generated images,
// masks, hover, clicks, toggling, the drop-down menu, the URL and the tooltip.
#include "controls/IconButton.h"
#include "controls/tests/TestConfig.h"
#include "controls/tests/TestDialog.h"

#include <QMouseEvent>
#include <QTest>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace controls_test;
using gui_test::pump;
using gui_test::widget;

namespace
{

// Tests the icon button at two levels. The setters, the image placement and the colour and copy
// helpers run without a window and are judged by return codes, rectangles and pixels. The tests on
// IconButtonTest attach a button to a control of the fixture's dialog, drive it by messages or
// simulated clicks, and read the outcome from the button's state, the commands the dialog
// recorded, or painted pixels. Menu choices and shell calls go through mfc_testing hooks that
// outlive a single button, so the tests that set them also clear them.
class IconButtonTest : public DialogFixture
{
protected:
    // A failed ASSERT_TRUE returns from this helper only; the calling test would go on with a
    // button that has no window.
    void attach(CIconButton& b, int id) { ASSERT_TRUE(b.SubclassDlgItem(id, &dlg)); }
    int clicks(int id) const
    {
        int n = 0;
        // The first value packs the control's id in the low word and the notification in the high
        // word. BN_CLICKED is 0, just like the high word of a menu command, so it is the id that
        // tells the two apart.
        for (auto& c : dlg.commands)
            n += LOWORD(c.first) == id && HIWORD(c.first) == BN_CLICKED;
        return n;
    }
};

// Returns a bitmap that the caller must delete. Without Detach the CBitmap would destroy it on the
// way out.
HBITMAP loadKeyed()
{
    CBitmap b;
    b.LoadBitmap(IDB_KEYED);
    return static_cast<HBITMAP>(b.Detach());
}

COLORREF bitmapPixel(HBITMAP b, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    // A bitmap can be read only while it is selected into a DC. It is taken out again before the
    // DC is deleted, so the caller can go on using it or delete it.
    HGDIOBJ old = ::SelectObject(dc, b);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

} // namespace

// Each row gets a fresh button, so no code depends on an earlier row. 0 is success, and the
// failures differ by cause: 1 for a resource that isn't there, 3 for a colour index, 4 for an
// alignment, 5 for a shift or capture that can't be done, 6 for a pressed style.
TEST(IconButton, SetterResultCodes)
{
    struct Case {
        const char* what;
        std::function<DWORD(CIconButton&)> call;
        DWORD expected;
    };
    COLORREF c = 0;
    // Several rows stand on both sides of a limit: alignment 3 and 4, colour 5 and 6, shift -255
    // and -256, pressed style 1 and 2.
    const Case cases[] = {
        { "align 3", [](CIconButton& b) { return b.SetContentAlign(3); }, 0 },
        { "align 4", [](CIconButton& b) { return b.SetContentAlign(4); }, 4 },
        { "set colour 5", [](CIconButton& b) { return b.SetStateColor(5, 0); }, 0 },
        { "set colour 6", [](CIconButton& b) { return b.SetStateColor(6, 0); }, 3 },
        { "get colour 6", [&](CIconButton& b) { return b.GetStateColor(6, &c); }, 3 },
        { "shift colour 6", [](CIconButton& b) { return b.ShiftStateColor(6, 1); }, 3 },
        { "shift 256", [](CIconButton& b) { return b.ShiftStateColor(0, 256); }, 5 },
        { "shift -256", [](CIconButton& b) { return b.ShiftStateColor(0, -256); }, 5 },
        { "shift -255", [](CIconButton& b) { return b.ShiftStateColor(0, -255); }, 0 },
        { "pressed style 1", [](CIconButton& b) { return b.SetPressedShift(1); }, 0 },
        { "pressed style 2", [](CIconButton& b) { return b.SetPressedShift(2); }, 6 },
        { "no hover cursor", [](CIconButton& b) { return b.SetHoverCursor(0); }, 0 },
        { "hover cursor", [](CIconButton& b) { return b.SetHoverCursor(IDC_HANDCUR); }, 0 },
        { "missing hover cursor", [](CIconButton& b) { return b.SetHoverCursor(9999); }, 1 },
        { "icons", [](CIconButton& b) { return b.SetIcons(IDI_SAMPLE, 0, 0, CIconButton::kGrayImage, 0, 0); },
            0 },
        { "missing icon", [](CIconButton& b) { return b.SetIcons(9999, 0, 0, 0, 0, 0); }, 1 },
        { "missing out icon", [](CIconButton& b) { return b.SetIcons(IDI_SAMPLE, 0, 0, 9999, 0, 0); }, 1 },
        { "bitmaps",
            [](CIconButton& b) { return b.SetImageBitmaps(IDB_KEYED, 0, CIconButton::kDarkerImage, 0); }, 0 },
        { "missing bitmap", [](CIconButton& b) { return b.SetImageBitmaps(9999, 0, 0, 0); }, 1 },
        { "menu",
            [](CIconButton& b) { return b.AttachDropDownMenu(IDR_DROPDOWN, nullptr, TRUE, IDR_DROPDOWN); },
            0 },
        { "missing menu", [](CIconButton& b) { return b.AttachDropDownMenu(9999, nullptr); }, 1 },
        { "missing toolbar",
            [](CIconButton& b) { return b.AttachDropDownMenu(IDR_DROPDOWN, nullptr, TRUE, 9999); }, 1 },
        { "capture without source", [](CIconButton& b) { return b.CaptureBackground(nullptr); }, 5 },
        { "capture when opaque",
            [](CIconButton& b) { return b.CaptureBackground(CDC::FromHandle(::GetDC(nullptr))); }, 5 },
    };
    for (const Case& k : cases) {
        CIconButton button;
        EXPECT_EQ(k.call(button), k.expected) << k.what;
    }

    // Failures leave nothing behind.
    CIconButton button;
    // A cursor that loads comes first, so the null below shows that the failed call dropped it.
    button.SetHoverCursor(IDC_HANDCUR);
    EXPECT_EQ(button.SetHoverCursor(9999), 1u);
    EXPECT_EQ(button.GetHoverCursor(), nullptr);
    button.SetIcons(IDI_SAMPLE, 0, 0, 0, 0, 0);
    // The main icon exists and only the out icon is missing, yet the call gives up both: a failed
    // set leaves the button without icons.
    EXPECT_EQ(button.SetIcons(IDI_SAMPLE, 0, 0, 9999, 0, 0), 1u);
    EXPECT_FALSE(button.HasIcons());
    EXPECT_EQ(button.SetContentAlign(4), 4u);
}

TEST(IconButton, ImagePlacementTable)
{
    // A 100 x 40 face, a 16 x 16 image, margins 3, press shift (1, 1).
    struct Case {
        BYTE align;
        bool caption;
        bool pressed;
        CRect image;
        CRect captionRect;
    };
    // On the left with a caption, x is the margin 3, y is (40 - 16) / 2 = 12, and the caption
    // starts at 3 + 16 = 19. On the right, x is 100 - 16 - 3 = 81, which is also where the caption
    // ends. Without a caption the image is centred at (100 - 16) / 2 = 42. Only its left and top
    // are worked out; right and bottom stay on the edges of the face. Pressing adds 1 to all four
    // sides of the image and leaves the caption alone.
    const Case cases[] = {
        { 0, true, false, { 3, 12, 100, 40 }, { 19, 0, 100, 40 } },
        { 0, true, true, { 4, 13, 101, 41 }, { 19, 0, 100, 40 } },
        { 0, false, false, { 42, 12, 100, 40 }, { 0, 0, 100, 40 } },
        { 1, true, false, { 42, 3, 100, 40 }, { 0, 16, 100, 40 } },
        { 1, false, true, { 43, 13, 101, 41 }, { 0, 0, 100, 40 } },
        { 2, true, false, { 81, 12, 100, 40 }, { 3, 0, 81, 40 } },
        { 2, false, false, { 42, 0, 100, 40 }, { 0, 0, 100, 40 } }, // centred, stays at the top
        { 2, false, true, { 43, 1, 101, 41 }, { 0, 0, 100, 40 } },
        { 3, true, false, { 0, 0, 100, 40 }, { 0, 0, 100, 40 } },
        { 3, false, true, { 1, 1, 101, 41 }, { 0, 0, 100, 40 } },
    };
    for (const Case& k : cases) {
        CIconButton button;
        button.SetContentAlign(k.align, FALSE);
        // PlaceImage cuts the image's share off the caption rectangle in place, so each case
        // starts again from the whole face.
        CRect item(0, 0, 100, 40), caption = item, image;
        button.PlaceImage(k.caption, &item, &caption, k.pressed, 16, 16, &image);
        EXPECT_EQ(image, k.image) << "align " << int(k.align) << " caption " << k.caption << " pressed "
                                  << k.pressed;
        EXPECT_EQ(caption, k.captionRect) << "align " << int(k.align) << " caption " << k.caption;
    }
    // The other press style shifts (0, 2).
    CIconButton button;
    button.SetPressedShift(1, FALSE);
    CRect item(0, 0, 100, 40), caption = item, image;
    button.PlaceImage(FALSE, &item, &caption, TRUE, 16, 16, &image);
    // Without a shift the image would be at (42, 12), as in the table; 2 more downwards makes (42,
    // 14).
    EXPECT_EQ(image.TopLeft(), CPoint(42, 14));
}

TEST(IconButton, ColourShiftKeepsTheHue)
{
    CIconButton button;
    COLORREF c;
    button.SetStateColor(0, RGB(200, 100, 50), FALSE);
    // Red can rise by only 55 before it reaches 255, so all three channels rise by 55 instead of
    // 100: (200, 100, 50) becomes (255, 155, 105). Cutting each channel off by itself would give
    // (255, 200, 150), another hue.
    ASSERT_EQ(button.ShiftStateColor(0, 100, FALSE), 0u);
    button.GetStateColor(0, &c);
    EXPECT_EQ(c, RGB(255, 155, 105));
    button.SetStateColor(0, RGB(200, 100, 50), FALSE);
    // The same downwards: blue has only 50 to lose, so each channel loses 50.
    button.ShiftStateColor(0, -100, FALSE);
    button.GetStateColor(0, &c);
    EXPECT_EQ(c, RGB(150, 50, 0));

    // The factor is the share taken away: a quarter off 20, 40 and 60 leaves 15, 30 and 45.
    EXPECT_EQ(CIconButton::DimColor(RGB(20, 40, 60), 0.25), RGB(15, 30, 45));
    // 1.5 and 0.0 give the colour back unchanged.
    EXPECT_EQ(CIconButton::DimColor(RGB(20, 40, 60), 1.5), RGB(20, 40, 60));
    EXPECT_EQ(CIconButton::DimColor(RGB(20, 40, 60), 0.0), RGB(20, 40, 60));
}

TEST(IconButton, GrayAndDarkerCopiesKeepTheTransparentColour)
{
    HBITMAP keyed = loadKeyed();
    ASSERT_NE(keyed, nullptr);
    const COLORREF key = RGB(255, 0, 255);
    HBITMAP gray = CIconButton::MakeGrayBitmap(keyed, 4, 2, key);
    HBITMAP darker = CIconButton::MakeDarkerBitmap(keyed, 4, 2, key);
    ASSERT_TRUE(gray && darker);
    // (20, 40, 60): 0.299 * 20 + 0.587 * 40 + 0.114 * 60 = 36.3
    EXPECT_EQ(bitmapPixel(gray, 0, 0), RGB(36, 36, 36));
    EXPECT_EQ(bitmapPixel(darker, 0, 0), RGB(15, 30, 45));
    // Fractions are dropped, not rounded: 30 * 0.75 = 22.5 gives 22, and 61 * 0.75 = 45.75 gives
    // 45.
    EXPECT_EQ(bitmapPixel(darker, 1, 1), RGB(22, 30, 45)); // (30, 40, 61)
    // A shaded key pixel would no longer match the transparent colour and would show up when the
    // copy is drawn.
    EXPECT_EQ(bitmapPixel(gray, 3, 0), key);
    EXPECT_EQ(bitmapPixel(darker, 3, 1), key);

    // Icons: black stays black, the rest is shaded; the size follows the hot spot.
    HICON icon = (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_SAMPLE), IMAGE_ICON, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    HICON grayIcon = CIconButton::MakeGrayIcon(icon);
    HICON darkIcon = CIconButton::MakeDarkerIcon(icon);
    ASSERT_TRUE(grayIcon && darkIcon);
    ICONINFO info {};
    // GetIconInfo hands out new copies of both bitmaps, which the caller must delete. The same
    // struct is filled again for the darker icon, so the first pair has to go before that.
    ASSERT_TRUE(::GetIconInfo(grayIcon, &info));
    // An icon's hot spot is its centre, so 8 means the copy is 16 wide.
    EXPECT_EQ(info.xHotspot, 8u);
    EXPECT_EQ(bitmapPixel(info.hbmColor, 2, 2), RGB(124, 124, 124)); // (200, 100, 50)
    EXPECT_EQ(bitmapPixel(info.hbmColor, 12, 2), RGB(0, 0, 0));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ASSERT_TRUE(::GetIconInfo(darkIcon, &info));
    // (200, 100, 50) less a quarter is (150, 75, 37.5), and the fraction is dropped.
    EXPECT_EQ(bitmapPixel(info.hbmColor, 2, 2), RGB(150, 75, 37));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);

    for (HBITMAP b : { keyed, gray, darker })
        ::DeleteObject(b);
    for (HICON i : { icon, grayIcon, darkIcon })
        ::DestroyIcon(i);
}

TEST_F(IconButtonTest, MaskedBitmapLeavesTransparentPixelsAlone)
{
    CIconButton button;
    attach(button, IDC_BTN_IMAGE);
    // The green face colour occurs nowhere in the image pixels checked below, so green means that
    // nothing was drawn there.
    button.SetStateColor(CIconButton::COLOR_BK_OUT, RGB(0, 128, 0), FALSE);
    ASSERT_EQ(button.SetImageBitmaps(IDB_KEYED, RGB(255, 0, 255), 0, 0), 0u);
    repaint(&button);
    CRect client;
    button.GetClientRect(&client);
    // The image is 4 x 2 and centred, so this is its top left corner: a face of 60 x 24 would give
    // (28, 11).
    const int x = (client.Width() - 4) / 2, y = (client.Height() - 2) / 2;
    EXPECT_EQ(pixel(&button, x, y), RGB(20, 40, 60));
    EXPECT_EQ(pixel(&button, x + 2, y + 1), RGB(40, 40, 61));
    EXPECT_EQ(pixel(&button, x + 3, y), RGB(0, 128, 0)); // key pixel: the face shows
    EXPECT_EQ(pixel(&button, x + 3, y + 1), RGB(0, 128, 0));
    EXPECT_EQ(pixel(&button, x - 1, y), RGB(0, 128, 0));
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, TransparentTakesEffectAtTheNextPaintWithoutRepaintingItself)
{
    CIconButton button;
    attach(button, IDC_BTN_PLAIN);
    repaint(&button);
    // The check after SetTransparent proves something only if no repaint was waiting beforehand.
    ASSERT_FALSE(button.GetUpdateRect(nullptr));
    EXPECT_EQ(button.SetTransparent(), 0u);
    EXPECT_FALSE(button.GetUpdateRect(nullptr));
    // Options that take a repaint flag still invalidate when asked.
    button.SetDrawBorder(FALSE, TRUE);
    EXPECT_TRUE(button.GetUpdateRect(nullptr));
}

TEST_F(IconButtonTest, IconsAndBitmapsExcludeEachOther)
{
    CIconButton button;
    attach(button, IDC_BTN_IMAGE);
    ASSERT_EQ(button.SetIcons(IDI_SAMPLE, 0, 0, CIconButton::kDarkerImage, 0, 0), 0u);
    EXPECT_TRUE(button.HasIcons());
    // Covers both directions: the bitmaps push out the icons here, and the icon pair pushes out
    // the bitmaps below.
    ASSERT_EQ(button.SetImageBitmaps(IDB_KEYED, RGB(255, 0, 255), CIconButton::kGrayImage, 0), 0u);
    EXPECT_TRUE(button.HasBitmaps());
    EXPECT_FALSE(button.HasIcons());
    ASSERT_EQ(button.SetIconPair(IDI_SAMPLE, 0), 0u);
    EXPECT_TRUE(button.HasIcons());
    EXPECT_FALSE(button.HasBitmaps());

    // FitToImage sizes the window to the in-image.
    ASSERT_TRUE(button.FitToImage());
    CRect r;
    button.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(16, 16));
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, OnlyFlatButtonsHoverAndNotWhileDragging)
{
    std::vector<mfc_testing::ShellCall> calls;
    mfc_testing::recordShellCalls(&calls);
    CIconButton button;
    attach(button, IDC_BTN_PLAIN);
    char sound[] = "/tmp/controls-hover-XXXXXX";
    // mkstemp writes the final name into the array, so it can't be a string literal, and it
    // creates the file, so the sound names one that exists.
    int fd = mkstemp(sound);
    ASSERT_GE(fd, 0);
    close(fd);
    button.SetButtonSound(sound);
    button.SetStateColor(CIconButton::COLOR_BK_IN, RGB(255, 255, 0), FALSE);
    button.SetStateColor(CIconButton::COLOR_BK_OUT, RGB(0, 0, 255), FALSE);
    button.SetStateColor(CIconButton::COLOR_BK_FOCUS, RGB(0, 0, 255), FALSE); // it may have the focus
    const LPARAM inside = MAKELPARAM(4, 4);

    // A drag that enters the button does not hover it.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, inside);
    EXPECT_FALSE(button.IsHovered());

    button.SendMessage(WM_MOUSEMOVE, 0, inside);
    EXPECT_TRUE(button.IsHovered());
    repaint(&button);
    EXPECT_EQ(pixel(&button, 5, 5), RGB(255, 255, 0));
    // Just one call: entering with the button held down played nothing, and the real hover played
    // the sound once.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, sound);
    unlink(sound);

    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(button.IsHovered());
    repaint(&button);
    EXPECT_EQ(pixel(&button, 5, 5), RGB(0, 0, 255));

    // The hover has already ended here, so the FALSE below shows that the new move was ignored,
    // not that an old state was cleared.
    button.SetFlatLook(FALSE);
    button.SendMessage(WM_MOUSEMOVE, 0, inside);
    EXPECT_FALSE(button.IsHovered());
    mfc_testing::recordShellCalls(nullptr);
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, DoubleClickGivesTwoClicksThatReachTheParent)
{
    CIconButton button;
    attach(button, IDC_BTN_PLAIN);
    // What the desktop delivers for a double click: press, release, double click, release.
    QWidget* w = widget(&button);
    const QPoint at(5, 5);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    pump();
    // The double-click event has to count as a press of its own; otherwise the second release
    // would have nothing to complete and the parent would hear one click.
    EXPECT_EQ(clicks(IDC_BTN_PLAIN), 2);
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, StylesOfTheTemplateButtons)
{
    // The S/VCD burner's and the label designer's buttons read their template style.
    CIconButton toggle(controls_test::kStyleReadingButtons), def(controls_test::kStyleReadingButtons);
    attach(toggle, IDC_BTN_CHECK);
    attach(def, IDC_BTN_DEFAULT);
    EXPECT_TRUE(toggle.IsToggleMode());
    // The mask picks out the button's type. The template's type lives on in the toggle mode, while
    // the window itself has to be owner-drawn for the button to paint its own face.
    EXPECT_EQ(toggle.GetStyle() & 0x1F, (DWORD)BS_OWNERDRAW);
    EXPECT_TRUE(def.IsDefaultButton());
    // A dialog uses this message to find its default button. Only the two flags about that are
    // compared; other bits may be set.
    EXPECT_EQ(
        def.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON), DLGC_DEFPUSHBUTTON);

    // A click flips a toggle button; the check messages answer from it.
    QTest::mouseClick(widget(&toggle), Qt::LeftButton);
    pump();
    EXPECT_TRUE(toggle.GetToggleState());
    EXPECT_EQ(toggle.SendMessage(BM_GETCHECK), 1);
    toggle.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_FALSE(toggle.GetToggleState());

    // BM_SETSTYLE moves the default frame and keeps the button owner-drawn.
    def.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(def.IsDefaultButton());
    EXPECT_EQ(def.GetStyle() & 0x1F, (DWORD)BS_OWNERDRAW);
    EXPECT_EQ(
        def.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON), DLGC_UNDEFPUSHBUTTON);

    // The burners' buttons keep the template's style.
    CIconButton plain(controls::IconButtonConfig {});
    // A window can belong to only one CWnd at a time, so the first button lets go before another
    // is attached to the same control.
    toggle.UnsubclassWindow();
    attach(plain, IDC_BTN_CHECK);
    EXPECT_FALSE(plain.IsToggleMode());
    plain.UnsubclassWindow();
    def.UnsubclassWindow();
}

TEST_F(IconButtonTest, DropDownMenuPostsTheChosenCommandToItsOwner)
{
    CIconButton button;
    attach(button, IDC_BTN_PLAIN);
    ASSERT_EQ(button.AttachDropDownMenu(IDR_DROPDOWN, dlg.m_hWnd, TRUE, IDR_DROPDOWN), 0u);
    dlg.customMessage = WM_USER + 7;
    // The same message number goes to the dialog and to the button. 42 is the test's own value and
    // has to come back as the second half of the record.
    button.SetMenuNotify(dlg.m_hWnd, WM_USER + 7, 42);
    // The choice is laid down before the click, because the click opens the menu and a real one
    // would wait for a user.
    mfc_testing::scriptMenuChoices({ ID_DROP_SECOND });
    QTest::mouseClick(widget(&button), Qt::LeftButton);
    pump();
    ASSERT_EQ(dlg.custom.size(), 1u);
    EXPECT_EQ(dlg.custom[0].second, 42);
    EXPECT_NE(dlg.custom[0].first, 0u); // the popup menu object
    bool posted = false;
    // A menu command has 0 as its second value, where a control's notification carries its window
    // handle.
    for (auto& c : dlg.commands)
        posted |= c.first == ID_DROP_SECOND && c.second == 0;
    EXPECT_TRUE(posted);
    EXPECT_EQ(clicks(IDC_BTN_PLAIN), 1); // the parent hears the click too

    // The kit's keyboard search finds an item by its mnemonic.
    CMenu menu;
    menu.LoadMenu(IDR_DROPDOWN);
    // The answer has the form of WM_MENUCHAR: the item's position, here 1, in the low word and the
    // action in the high word. A letter that no item uses gives 0.
    EXPECT_EQ(BCMenu::FindKeyboardShortcut('s', 0, menu.GetSubMenu(0)), MAKELRESULT(1, MNC_EXECUTE));
    EXPECT_EQ(BCMenu::FindKeyboardShortcut('x', 0, menu.GetSubMenu(0)), 0);

    // Id 0 only removes the menu: a click is a plain click again.
    button.AttachDropDownMenu(0, nullptr);
    // Scripted on purpose: if the menu were still attached, the click would post this command and
    // the loop below would find it.
    mfc_testing::scriptMenuChoices({ ID_DROP_FIRST });
    dlg.commands.clear();
    QTest::mouseClick(widget(&button), Qt::LeftButton);
    pump();
    for (auto& c : dlg.commands)
        EXPECT_NE(c.first, (UINT)ID_DROP_FIRST);
    // The choice was not used up, and a later test with a menu would otherwise receive it.
    mfc_testing::scriptMenuChoices({});
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, UrlIsCutTo259BytesAndOpenedByAClick)
{
    CIconButton button;
    std::string longUrl = "http://example.invalid/" + std::string(300, 'a');
    button.SetLinkUrl(longUrl.c_str());
    // The URL has 23 + 300 = 323 characters and is cut without an error, even before the button
    // has a window.
    EXPECT_EQ(std::strlen(button.GetLinkUrl()), 259u);
    EXPECT_EQ(std::string(button.GetLinkUrl()), longUrl.substr(0, 259));
    // Null clears the URL, and the getter then returns an empty string, not null.
    button.SetLinkUrl(nullptr);
    EXPECT_STREQ(button.GetLinkUrl(), "");

    std::vector<mfc_testing::ShellCall> calls;
    mfc_testing::recordShellCalls(&calls);
    attach(button, IDC_BTN_PLAIN);
    button.SetLinkUrl("http://example.invalid/home");
    QTest::mouseClick(widget(&button), Qt::LeftButton);
    pump();
    // Recording stops before the first ASSERT, which could leave the test while the hook still
    // points at the local vector.
    mfc_testing::recordShellCalls(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "http://example.invalid/home");
    EXPECT_EQ(calls[0].show, SW_SHOWMAXIMIZED);
    button.UnsubclassWindow();
}

TEST_F(IconButtonTest, TooltipAndSystemColourChange)
{
    CIconButton button;
    attach(button, IDC_BTN_PLAIN);
    button.SetToolTipText(nullptr);
    // A null text doesn't create the tooltip; the first real text below does.
    EXPECT_EQ(button.GetToolTip(), nullptr);
    button.SetToolTipTextId(IDS_TIP);
    ASSERT_NE(button.GetToolTip(), nullptr);
    EXPECT_EQ(button.GetToolTip()->GetToolCount(), 1);
    CString text;
    button.GetToolTip()->GetText(text, &button, 1);
    EXPECT_STREQ(text, "Burn the disc");
    button.SetToolTipText("Other");
    // The second text replaces the first under the same tool; a second tool would make the count
    // 2.
    EXPECT_EQ(button.GetToolTip()->GetToolCount(), 1);
    button.GetToolTip()->GetText(text, &button, 1);
    EXPECT_STREQ(text, "Other");

    button.SetStateColor(1, RGB(1, 2, 3));
    // A change of the system colours resets the button's own: index 1 goes from the (1, 2, 3) set
    // above to the system's button text colour, so a caller with custom colours has to set them
    // again.
    button.SendMessage(WM_SYSCOLORCHANGE);
    COLORREF c;
    button.GetStateColor(1, &c);
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNTEXT));
    button.UnsubclassWindow();
}
