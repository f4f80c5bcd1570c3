// The text and circular-text dialogs: fields shown from the object, each edit written into it
// with its undo step, the font and size lists, the toggles, the track-field menu.
#include "labelapp/propbar/CirTextPropDlg.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/propbar/TextDialogSupport.h"
#include "labelapp/propbar/TextPropDlg.h"
#include "labelapp/propbar/tests/PropbarTesting.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/mfctesting.h"
#include "resources/zelvane/resource.h"

#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace propbar_test;
using gui_test::pump;

namespace
{

// Adds a reference device context to the bar fixture, along with helpers that create text objects
// and work the combo boxes.
class TextDialogTest : public BarTest
{
protected:
    // The global g_pRefDC has to be set before the base class creates the bar. TearDown goes the
    // other way round: the bar is destroyed first and the pointer cleared afterwards, so it is in
    // place for the bar's whole life and does not outlive the fixture's member.
    void SetUp() override
    {
        ref.Create(20000, 20000, nullptr);
        g_pRefDC = &ref;
        BarTest::SetUp();
    }
    void TearDown() override
    {
        BarTest::TearDown();
        g_pRefDC = nullptr;
    }
    // The face is copied without a length check into lfFaceName, which holds 32 characters
    // including the terminator, so a name may have at most 31. It is written straight into the
    // object, before the bar shows it.
    CText* addText(const char* face = "Arial")
    {
        auto* text = add(new CText(CRect(100, -200, 3100, -1200), RGB(0, 0, 0), "hello"));
        std::strcpy(text->GetLogFont()->lfFaceName, face);
        return text;
    }
    // Starts with radius 5000, angle 0, the circular flag set and the inverse flag clear; the
    // checks of the circular dialog build on these values.
    CCirText* addCirText()
    {
        return add(new CCirText(CPoint(6000, -6000), 5000, 0, RGB(0, 0, 0), "round", TRUE, FALSE));
    }
    CObjPropDlg* dialog(int index) { return bar.Dialog(index); }
    // Setting the selection from code raises no notice, so the CBN_SELCHANGE that a user's choice
    // would cause is sent by hand.
    void select(int index, int id, int item)
    {
        static_cast<CComboBox*>(dialog(index)->GetDlgItem(id))->SetCurSel(item);
        command(index, id, CBN_SELCHANGE);
    }
    // Gives the list index of a font size, or -1 if the list lacks it. SetCurSel(-1) clears the
    // selection, so a missing size makes a test fail instead of picking a neighbour.
    int sizeIndex(int size)
    {
        for (int i = 0; i < text_dialogs::kSizeCount; ++i)
            if (text_dialogs::kFontSizes[i] == size)
                return i;
        return -1;
    }

    CBackBufferDC ref;
};

} // namespace

TEST_F(TextDialogTest, ShowsTheTextsFontSizeStyleAndAlignment)
{
    CText* t = addText("Times New Roman");
    t->GetLogFont()->lfHeight = text_dialogs::SizeToHeight(36);
    t->GetLogFont()->lfWeight = FW_BOLD;
    t->GetLogFont()->lfItalic = 1;
    t->m_nAlign = DT_RIGHT;
    // In this dialog the box IDC_PROP_HIDE_TEXT shows the rotation, so the 180 set here is
    // expected there.
    t->m_nRotation = 180;
    t->SetColor(RGB(10, 20, 30));
    bar.SetObject(t);
    auto* d = static_cast<CTextPropDlg*>(dialog(CObjPropertyBar::kText));
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_TEXT), CString("hello"));
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_FONT), CString("Times New Roman"));
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_SIZE), CString("36"));
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_HIDE_TEXT), CString("180"));
    EXPECT_TRUE(d->m_btnBold.GetToggleState());
    EXPECT_TRUE(d->m_btnItalic.GetToggleState());
    EXPECT_FALSE(d->m_btnUnderline.GetToggleState());
    EXPECT_TRUE(d->m_btnAlignRight.GetToggleState());
    EXPECT_FALSE(d->m_btnAlignLeft.GetToggleState());
    EXPECT_EQ(d->m_btnColor.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(target.changes, 0) << "showing an object is no edit";

    // A face that differs only in case and a height of 13 pixels select nothing: the boxes
    // show the text's own face by its name and no size, never the previous text's.
    CText* other = addText("times new roman");
    other->GetLogFont()->lfHeight = text_dialogs::SizeToHeight(13);
    bar.SetObject(other);
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_FONT), CString("times new roman"));
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_SIZE), CString(""));
}

TEST_F(TextDialogTest, EachEditLandsInTheTextWithOneUndoStep)
{
    const int kText = CObjPropertyBar::kText;
    // Each case pairs an action on the dialog with a check of the object. The check receives the
    // text as an argument because every case runs on a new one.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool(CText*)> landed;
    };
    CText* t = nullptr;
    // The dialog exists as soon as the bar is created, before any object is shown, so the actions
    // below can hold on to this pointer.
    auto* d = static_cast<CTextPropDlg*>(dialog(kText));
    const Case cases[] = {
        { "X",
            [&] {
                d->GetDlgItem(IDC_PROP_X)->SetWindowText("500");
                command(kText, IDC_PROP_X, EN_KILLFOCUS);
            },
            [](CText* o) { return o->m_x == 500; } },
        { "H",
            [&] {
                // The height is typed as a positive number and stored as a negative one: 40
                // becomes -40.
                d->GetDlgItem(IDC_PROP_H)->SetWindowText("40");
                command(kText, IDC_PROP_H, EN_KILLFOCUS);
            },
            [](CText* o) { return o->m_height == -40; } },
        { "face",
            [&] {
                auto* faces = static_cast<CFontCombo*>(d->GetDlgItem(IDC_PROP_FONT));
                // The index is looked up by name, so the case does not depend on the order of the
                // font list.
                faces->SetCurSel(faces->FindFace("Courier New"));
                command(kText, IDC_PROP_FONT, CBN_SELCHANGE);
            },
            [](CText* o) { return CString(o->GetLogFont()->lfFaceName) == "Courier New"; } },
        { "size", [&] { select(kText, IDC_PROP_SIZE, sizeIndex(24)); },
            [](CText* o) { return o->GetLogFont()->lfHeight == text_dialogs::SizeToHeight(24); } },
        { "hidden angle", [&] { select(kText, IDC_PROP_HIDE_TEXT, 1); },
            [](CText* o) { return o->m_nRotation == 90; } },
        { "bold without alignment", [&] { command(kText, IDC_PROP_BOLD, BN_CLICKED); },
            [](CText* o) { return o->GetLogFont()->lfWeight == FW_BOLD && o->m_nAlign == 7; } },
        { "underline", [&] { command(kText, IDC_PROP_UNDERLINE, BN_CLICKED); },
            [](CText* o) { return o->GetLogFont()->lfUnderline == 1; } },
        { "centre", [&] { command(kText, IDC_PROP_ALIGN_CENTER, BN_CLICKED); },
            [&](CText* o) {
                // The alignment buttons exclude each other: pressing centre must also leave left
                // and right released.
                return o->m_nAlign == DT_CENTER && d->m_btnAlignCenter.GetToggleState()
                    && !d->m_btnAlignLeft.GetToggleState() && !d->m_btnAlignRight.GetToggleState();
            } },
        { "colour",
            [&] {
                // The button posts its notice, so the colour reaches the text only during the
                // pump.
                d->m_btnColor.SetColor(RGB(0, 128, 255));
                pump();
            },
            [](CText* o) { return o->GetColor() == RGB(0, 128, 255); } },
        { "track field",
            [&] {
                // Sends the menu command straight to the dialog without opening the menu. The
                // fields it inserts are separated by two spaces.
                d->SendMessage(WM_COMMAND, ID_TRACK_TITLE_TIME);
                pump();
            },
            [](CText* o) { return o->m_strText == "<title01>  <playtime01>"; } },
    };
    for (const Case& c : cases) {
        // A fresh text for each case keeps one edit from hiding the failure of the next. The
        // alignment of 7 lets the bold case show that a style change does not write an alignment
        // the buttons cannot display.
        t = addText();
        t->m_nAlign = 7; // no toggle shows it
        bar.SetObject(t);
        // Reset after SetObject, so that the count below covers this one edit and nothing from
        // earlier cases.
        target.changes = 0;
        c.edit();
        EXPECT_TRUE(c.landed(t)) << c.what;
        EXPECT_EQ(target.changes, 1) << c.what;
    }
}

TEST_F(TextDialogTest, EveryKeystrokeOfTheTextIsAnEdit)
{
    CText* t = addText();
    bar.SetObject(t);
    CWnd* edit = dialog(CObjPropertyBar::kText)->GetDlgItem(IDC_PROP_TEXT);
    // All three texts are set before the single pump. The count of 3 shows that the changes are
    // not merged into one, although only the last text remains in the object.
    for (const char* typed : { "a", "ab", "abc" })
        edit->SetWindowText(typed);
    pump();
    EXPECT_EQ(t->m_strText, CString("abc"));
    EXPECT_EQ(target.changes, 3);
}

TEST_F(TextDialogTest, TheTrackFieldMenuReplacesTheText)
{
    CText* t = addText();
    bar.SetObject(t);
    // The choice must be queued before the click, because the menu is opened while the click is
    // being handled.
    mfc_testing::scriptMenuChoices({ ID_TRACK_ARTIST_TITLE_TIME });
    command(CObjPropertyBar::kText, IDC_PROP_TRACK_INFO, BN_CLICKED);
    pump();
    EXPECT_EQ(t->m_strText, CString("<artist01>  <title01>  <playtime01>"));
    EXPECT_EQ(text(CObjPropertyBar::kText, IDC_PROP_TEXT), CString("<artist01>  <title01>  <playtime01>"));
}

TEST_F(TextDialogTest, CircularTextAngleRadiusFlagsAndText)
{
    const int kCir = CObjPropertyBar::kCirText;
    CCirText* t = addCirText();
    bar.SetObject(t);
    auto* d = static_cast<CCirTextPropDlg*>(dialog(kCir));
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(text(kCir, IDC_PROP_ANGLE), CString("0"));
    // In the circular dialog the Y edit holds the radius and not a position, so it shows 5000 here
    // although the centre lies at -6000.
    EXPECT_EQ(text(kCir, IDC_PROP_Y), CString("5000"));
    EXPECT_TRUE(d->m_btnCircular.GetToggleState());

    d->GetDlgItem(IDC_PROP_ANGLE)->SetWindowText("45");
    command(kCir, IDC_PROP_ANGLE, EN_KILLFOCUS);
    d->GetDlgItem(IDC_PROP_Y)->SetWindowText("3000");
    command(kCir, IDC_PROP_Y, EN_KILLFOCUS);
    EXPECT_EQ(t->m_dRadius, 3000.0);
    EXPECT_EQ(t->m_dAngle, 45.0);
    EXPECT_EQ(target.changes, 2);

    // Each click flips its flag: inverse goes from FALSE to TRUE and circular from TRUE to FALSE.
    command(kCir, IDC_PROP_INVERSE, BN_CLICKED);
    command(kCir, IDC_PROP_CIRCULAR, BN_CLICKED);
    EXPECT_TRUE(t->m_bInverse);
    EXPECT_FALSE(t->m_bCircular);

    select(kCir, IDC_PROP_SIZE, sizeIndex(48));
    EXPECT_EQ(t->m_lf.lfHeight, text_dialogs::SizeToHeight(48));

    // The flag and size edits above were counted too, so the count restarts before the text
    // checks.
    target.changes = 0;
    CWnd* edit = d->GetDlgItem(IDC_PROP_TEXT);
    edit->SetWindowText("");
    pump();
    EXPECT_EQ(t->m_strText, CString("round")) << "an emptied text is not applied";
    EXPECT_EQ(target.changes, 0);
    edit->SetWindowText("x");
    pump();
    EXPECT_EQ(t->m_strText, CString("x"));
    EXPECT_EQ(target.changes, 1);

    // Dragged by the view: the edits follow.
    t->m_dAngle = 30.7;
    // The position refresh takes the radius from the zoomed value divided by the zoom. m_dRadius
    // still holds 3000 from the edit above, so a displayed 2500 can only come from
    // m_dRadiusZoomed.
    t->m_dRadiusZoomed = 2500 * g_fZoom;
    bar.UpdatePosition(t);
    // The angle is cut off and not rounded: 30.7 shows as 30.
    EXPECT_EQ(text(kCir, IDC_PROP_ANGLE), CString("30"));
    EXPECT_EQ(text(kCir, IDC_PROP_Y), CString("2500"));
}

TEST_F(TextDialogTest, TheEditTextDialogAppliesOnlyATextOnOk)
{
    CText* t = addText();
    bar.SetObject(t);
    // The cases share one text and run in order. The second and third expect the result of the
    // first, since neither an empty text nor a cancelled dialog may change it.
    struct Case {
        const char* typed;
        int button;
        const char* result;
        int changes;
    };
    for (const Case& c : { Case { "two\r\nlines", IDOK, "two\r\nlines", 1 },
             Case { "", IDOK, "two\r\nlines", 0 }, Case { "other", IDCANCEL, "two\r\nlines", 0 } }) {
        target.changes = 0;
        // The dialog is modal, so command() below does not return until it is closed. The timer is
        // therefore started first and fires inside the dialog's own message loop, where it finds
        // the window by its title, types the text and presses the button.
        QTimer::singleShot(0, [&] {
            HWND dialog = ::FindWindow(nullptr, "Edit Text");
            ASSERT_TRUE(dialog);
            ::SetDlgItemText(dialog, IDC_EDITTEXT_TEXT, c.typed);
            ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        });
        command(CObjPropertyBar::kText, IDC_PROP_EDIT_TEXT, BN_CLICKED);
        EXPECT_EQ(t->m_strText, CString(c.result)) << c.typed;
        EXPECT_EQ(target.changes, c.changes) << c.typed;
    }
}
