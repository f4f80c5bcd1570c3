// The image and vector-image dialogs: fields, the background's fixed box, keep-aspect sizes,
// the transparent colour (also from a magenta corner), alpha, the effects with their undo
// steps, and the effect's posted notice for a picture that went away.
#include "labelapp/propbar/ImagePropDlg.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/propbar/VectorImagePropDlg.h"
#include "labelapp/propbar/tests/PropbarTesting.h"
#include "resources/zelvane/resource.h"

#include <gtest/gtest.h>

using namespace propbar_test;
using gui_test::pump;

namespace
{

// Selects the image dialog among those of the property bar.
constexpr int kImage = CObjPropertyBar::kImage;

// Narrows the helpers of BarTest to the image dialog, so that tests pass just a control id.
class ImageDialogTest : public BarTest
{
protected:
    // A 30 x 20 picture of one colour in a 3000 x 2000 box.
    CImage* addImage(COLORREF colour = RGB(10, 20, 30), bool background = false)
    {
        // The vertical axis points up, so the bottom is the smaller number and the height is
        // stored as -2000, while the dialog shows 2000. One pixel covers 100 x 100 units.
        auto* image = new CImage(CRect(100, -200, 3100, -2200));
        image->Create(30, 20, 24, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                image->SetPixelColor(x, y, colour);
        // A background is set in the page's own member instead of being added like other objects;
        // the dialog treats it differently.
        if (background)
            target.page.m_pBackground = image;
        else
            add(image);
        return image;
    }
    CImagePropDlg* dialog() { return static_cast<CImagePropDlg*>(bar.Dialog(kImage)); }
    CWnd* item(int id) { return BarTest::item(kImage, id); }
    CString text(int id) { return BarTest::text(kImage, id); }
    void command(int id, int code) { BarTest::command(kImage, id, code); }
    void enter(int id, const char* value) { BarTest::enter(kImage, id, value); }
    void check(int id) { toggle(kImage, id); }
};

} // namespace

TEST_F(ImageDialogTest, ShowsThePictureAndFixesTheBackgroundsBox)
{
    CImage* image = addImage();
    image->m_bKeepAspect = TRUE;
    bar.SetObject(image);
    EXPECT_TRUE(dialog()->IsWindowVisible());
    EXPECT_EQ(text(IDC_PROP_W), CString("3000"));
    EXPECT_EQ(text(IDC_PROP_H), CString("2000"));
    EXPECT_TRUE(static_cast<CButton*>(item(IDC_PROP_KEEP_ASPECT))->GetCheck());
    EXPECT_TRUE(item(IDC_PROP_X)->IsWindowEnabled());
    EXPECT_FALSE(item(IDC_PROP_ALPHA)->IsWindowEnabled()) << "no alpha plane";

    CImage* background = addImage(RGB(1, 1, 1), true);
    bar.SetObject(background);
    // Relies on the ids from X to H being consecutive, as the number handlers of the dialogs do.
    for (int id = IDC_PROP_X; id <= IDC_PROP_H; ++id)
        EXPECT_FALSE(item(id)->IsWindowEnabled()) << id;
}

TEST_F(ImageDialogTest, TheEffectButtonsShowTheirIcons)
{
    bar.SetObject(addImage());
    // In the order of m_effects: entry i must be the button with id i of this table.
    const int ids[10] = { 1012, 1013, 1027, 1028, 1010, 1024, 1025, 1026, 1014, 1015 };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(ids[i]);
        CIconButton& button = dialog()->m_effects[i];
        ASSERT_EQ(button.GetDlgCtrlID(), ids[i]);
        // Drawn by the button itself, and what it draws is its picture on the button face.
        EXPECT_EQ(button.GetStyle() & 0x1F, DWORD(BS_OWNERDRAW));
        CRect rect;
        button.GetClientRect(&rect);
        CClientDC screen(nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colours.
        bitmap.CreateCompatibleBitmap(&screen, rect.Width(), rect.Height());
        CBitmap* old = memory.SelectObject(&bitmap);
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(ids[i]);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = memory.m_hDC;
        dis.rcItem = rect;
        button.DrawItem(&dis);
        int picture = 0;
        // Takes a corner pixel as the button face; pixels that differ from it count as the
        // picture.
        const COLORREF face = memory.GetPixel(1, 1);
        for (int y = 0; y < rect.Height(); ++y)
            for (int x = 0; x < rect.Width(); ++x)
                picture += memory.GetPixel(x, y) != face;
        // The bitmap is destroyed before the memory DC, so it has to be deselected by then.
        memory.SelectObject(old);
        EXPECT_GT(picture, 20);
    }
}

// For an ordinary picture a quarter turn swaps the sides of both the pixels and the box. For the
// background the pixels turn, but the box keeps its size.
TEST_F(ImageDialogTest, RotatingTurnsTheBoxWithThePictureButNotTheBackgrounds)
{
    CImage* image = addImage();
    bar.SetObject(image);
    command(1014, BN_CLICKED); // rotate left
    pump(); // the effect's notice writes the fields
    EXPECT_EQ(g_nEffectCode, 117);
    EXPECT_EQ(image->GetWidth(), 20);
    EXPECT_EQ(image->GetHeight(), 30);
    EXPECT_EQ(text(IDC_PROP_W), CString("2000"));
    EXPECT_EQ(text(IDC_PROP_H), CString("3000"));
    // From 3000 x -2000 to 2000 x -3000: the sides change places and the height stays negative.
    EXPECT_EQ(image->m_width, 2000);
    EXPECT_EQ(image->m_height, -3000);
    // An effect records one property checkpoint and does not count as a change of the fields.
    EXPECT_EQ(target.propertyCheckpoints, 1);
    EXPECT_EQ(target.changes, 0);

    CImage* background = addImage(RGB(1, 1, 1), true);
    bar.SetObject(background);
    command(1015, BN_CLICKED); // rotate right
    pump();
    EXPECT_EQ(background->GetWidth(), 20);
    EXPECT_EQ(background->m_width, 3000);
    EXPECT_EQ(background->m_height, -2000);
}

TEST_F(ImageDialogTest, EffectsRunOnThePictureWithOneStepEach)
{
    struct Case {
        int id;
        int code;
        // CLR_INVALID stands for a result tested just for equal channels, as the grey level itself
        // is not fixed here.
        COLORREF after; // of a picture of RGB(10, 20, 30)
    };
    // The first case inverts each channel: 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225. The
    // second leaves a picture of one colour as it was.
    for (const Case& c : { Case { 1027, 106, RGB(245, 235, 225) }, Case { 1012, 104, RGB(10, 20, 30) },
             Case { 1028, 107, CLR_INVALID } }) {
        CImage* image = addImage();
        bar.SetObject(image);
        // The target is shared by the rounds, so the count restarts to show one step per effect.
        target.propertyCheckpoints = 0;
        command(c.id, BN_CLICKED);
        pump();
        EXPECT_EQ(g_nEffectCode, c.code);
        EXPECT_EQ(target.propertyCheckpoints, 1) << c.id;
        const RGBQUAD p = image->GetPixelColor(5, 5);
        if (c.after != CLR_INVALID)
            EXPECT_EQ(RGB(p.rgbRed, p.rgbGreen, p.rgbBlue), c.after) << c.id;
        else
            EXPECT_TRUE(p.rgbRed == p.rgbGreen && p.rgbGreen == p.rgbBlue) << "grey";
    }
}

TEST_F(ImageDialogTest, KeepAspectKeepsTheProportionsOfTheBox)
{
    CImage* image = addImage();
    image->m_bKeepAspect = TRUE;
    image->m_width = 10575;
    image->m_height = -7950;
    bar.SetObject(image);
    // 10575 x 7950 made 3000 wide is 2255 high (2255.3), not 375.
    enter(IDC_PROP_W, "3000");
    EXPECT_EQ(text(IDC_PROP_H), CString("2255"));
    EXPECT_EQ(image->m_width, 3000);
    EXPECT_EQ(image->m_height, -2255);
    EXPECT_EQ(target.changes, 1);
    // Scales from the current box of 3000 x 2255: 4510 is twice the height, so the width becomes
    // 6000. The first box of 10575 x 7950 would have given about 5999.
    enter(IDC_PROP_H, "4510");
    EXPECT_EQ(image->m_width, 6000);
    EXPECT_EQ(target.changes, 2);

    check(IDC_PROP_KEEP_ASPECT);
    EXPECT_FALSE(image->m_bKeepAspect);
    // With the flag off the other side no longer follows, so the height stays at -4510.
    enter(IDC_PROP_W, "400");
    EXPECT_EQ(image->m_width, 400);
    EXPECT_EQ(image->m_height, -4510);
}

TEST_F(ImageDialogTest, TransparentWithoutAChosenColourTakesTheCornerPixelOnce)
{
    // A magenta corner (the usual transparency key) must not start the handler again and again.
    for (COLORREF corner : { RGB(10, 20, 30), RGB(255, 0, 255) }) {
        CImage* image = addImage(corner);
        bar.SetObject(image);
        // With no colour chosen, checking the box has to take one from the picture's corner.
        dialog()->m_btnColor.SetColorSilently(CColorButton::kNoColor);
        target.changes = 0;
        check(IDC_PROP_TRANSPARENT);
        // The colour arrives by a posted notice. The second pump gives a handler that had started
        // itself again the chance to run, which would push the count of changes beyond 2.
        pump();
        pump();
        EXPECT_TRUE(image->Info().useTransparentColour);
        const RGBQUAD stored = image->GetBackgroundColour();
        EXPECT_EQ(RGB(stored.rgbRed, stored.rgbGreen, stored.rgbBlue), corner);
        EXPECT_EQ(stored.rgbReserved, 0);
        EXPECT_EQ(dialog()->m_btnColor.GetColor(), corner);
        EXPECT_EQ(target.changes, 2) << "the check and the colour";
    }
    // A chosen colour is stored as it is; the next object keeps the button's colour.
    CImage* other = addImage();
    dialog()->m_btnColor.SetColor(RGB(0, 200, 0));
    pump();
    EXPECT_EQ(other->GetBackgroundColour().rgbGreen, 0) << "not the shown object";
    bar.SetObject(other);
    EXPECT_EQ(dialog()->m_btnColor.GetColor(), RGB(0, 200, 0));
}

TEST_F(ImageDialogTest, AlphaChannelDisablesTheTransparentColour)
{
    CImage* image = addImage();
    image->AlphaCreate();
    // The plane exists but is switched off, so the box starts unchecked and the first toggle turns
    // alpha on.
    image->Info().useAlphaChannel = 0;
    bar.SetObject(image);
    EXPECT_TRUE(item(IDC_PROP_ALPHA)->IsWindowEnabled());
    check(IDC_PROP_ALPHA);
    EXPECT_TRUE(image->Info().useAlphaChannel);
    EXPECT_FALSE(item(IDC_PROP_TRANSPARENT)->IsWindowEnabled());
    EXPECT_FALSE(dialog()->m_btnColor.IsWindowEnabled());
    check(IDC_PROP_ALPHA);
    EXPECT_TRUE(item(IDC_PROP_TRANSPARENT)->IsWindowEnabled());
    EXPECT_TRUE(dialog()->m_btnColor.IsWindowEnabled());
}

// The posted notice outlives the picture it was meant for, and handling it must not touch the
// freed memory.
TEST_F(ImageDialogTest, AnEffectsNoticeForAPictureThatWentAwayWritesNothing)
{
    CImage* image = addImage();
    bar.SetObject(image);
    command(1013, BN_CLICKED); // mirror: the notice is posted
    // The bar lets go of the picture before it is detached and deleted, while the notice is still
    // in the queue.
    bar.SetObject(nullptr);
    target.page.Detach(image);
    delete image;
    pump(); // ASan reports a write into the freed picture
    // The step was recorded when the effect ran, before the picture went away; the late notice
    // adds none.
    EXPECT_EQ(target.propertyCheckpoints, 1);
}

TEST_F(ImageDialogTest, VectorImagePositionAndKeepAspect)
{
    const int kVector = CObjPropertyBar::kVectorImage;
    auto* picture = add(new CVectorImage(CRect(100, -200, 1100, -700)));
    // Cleared first, so that the toggle below is known to switch it on.
    picture->m_bKeepAspect = FALSE;
    bar.SetObject(picture);
    EXPECT_TRUE(bar.Dialog(kVector)->IsWindowVisible());
    EXPECT_EQ(BarTest::text(kVector, IDC_PROP_W), CString("1000"));
    toggle(kVector, IDC_PROP_KEEP_ASPECT);
    EXPECT_TRUE(picture->m_bKeepAspect);
    EXPECT_EQ(target.changes, 1);
    // Text that merely contains digits is not taken as a number, and the box keeps its old height.
    BarTest::enter(kVector, IDC_PROP_H, "about 300");
    EXPECT_EQ(picture->m_height, -500) << "not a number: kept";
    BarTest::enter(kVector, IDC_PROP_H, "300");
    // The field takes a positive size; the object stores it as negative because its box runs
    // downwards.
    EXPECT_EQ(picture->m_height, -300);
}
