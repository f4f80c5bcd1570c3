// The skin kit on real dialogs (offscreen): dialogs created after "apply to all dialogs" take
// the skin's colours and style sheet, windows taken out keep the default ones, loading and
// exiting change what shows, popup menus reach their owner; the call recorder.
#include "platform/outside/skin/SkinKit.h"
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/skin/SkinFile.h"
#include "platform/outside/skin/SkinTesting.h"
#include "platform/outside/skin/tests/resource.h"
#include "platform/win/MessageBox.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>

using gui_test::pump;
using gui_test::pumpUntil;
using skin_testing::isSkinned;
using skin_testing::SkinCallRecorder;

namespace
{

const std::string kSkins = SKINS_DIR;

skin::SkinColors colorsOf(const std::string& file)
{
    skin::SkinFile f;
    EXPECT_TRUE(skin::readSkinFile(kSkins + "/" + file, &f, nullptr));
    return f.section("Dialog") ? f.section("Dialog")->colors : skin::SkinColors {};
}

// A burner-like dialog: its icon button is taken out of skinning in OnInitDialog.
class CSkinnedDlg : public CDialog
{
public:
    CSkinnedDlg()
        : CDialog(IDD_SKINNED)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SkinRemoveFromWindow(GetDlgItem(IDC_ICONBTN)->m_hWnd);
        return TRUE;
    }
    // The dialog's own colours for its check box: red text on yellow.
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type)
    {
        if (wnd->GetDlgCtrlID() == IDC_CHECK) {
            dc->SetTextColor(RGB(255, 0, 0));
            return (HBRUSH)m_own.GetSafeHandle();
        }
        return CDialog::OnCtlColor(dc, wnd, type);
    }
    std::vector<UINT> commands;
    CBrush m_own { RGB(255, 255, 0) };

    HWND item(int id) { return GetDlgItem(id)->m_hWnd; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam == 0)
            commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSkinnedDlg, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COLORREF ctlColorOf(HWND parent, HWND item, UINT msg, COLORREF* text = nullptr)
{
    HDC dc = ::GetDC(parent);
    ::SetTextColor(dc, RGB(1, 2, 3));
    HBRUSH b = reinterpret_cast<HBRUSH>(::SendMessage(parent, msg, (WPARAM)dc, (LPARAM)item));
    LOGBRUSH lb {};
    ::GetObject(b, sizeof lb, &lb);
    if (text)
        *text = ::GetTextColor(dc);
    ::ReleaseDC(parent, dc);
    return lb.lbColor;
}

QColor pixelAt(HWND hwnd, int x, int y)
{
    QImage* s = mfc_internal::clientSurface(hwnd);
    return s ? s->pixelColor(x, y) : QColor();
}

QColor qColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class SkinKitTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SkinKitInit(nullptr)); }
    void TearDown() override
    {
        for (CSkinnedDlg* d : { &first, &second })
            if (d->m_hWnd)
                d->DestroyWindow();
        SkinKitExit();
    }
    void show(CSkinnedDlg& d)
    {
        ASSERT_TRUE(d.Create(IDD_SKINNED));
        d.ShowWindow(SW_SHOW);
        pump();
    }
    CSkinnedDlg first, second;
};

TEST_F(SkinKitTest, DialogsCreatedAfterApplyToAllTakeTheSkinAndIconButtonsStayOut)
{
    show(first); // before: stays plain
    const skin::SkinColors c = colorsOf("kromo.smf");
    ASSERT_TRUE(SkinLoadFile((kSkins + "/kromo.smf").c_str()));
    ASSERT_TRUE(SkinApplyToAllDialogs("Dialog"));
    show(second);

    EXPECT_FALSE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(isSkinned(second.m_hWnd));
    EXPECT_TRUE(isSkinned(second.item(IDC_NAME)));
    EXPECT_FALSE(isSkinned(second.item(IDC_ICONBTN)));

    // The background the platform paints, and the colours it gives the native controls.
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(second.m_hWnd, 2, 2) == qColor(c.face); }, 10000));
    EXPECT_EQ(pixelAt(first.m_hWnd, 2, 2), qColor(::GetSysColor(COLOR_BTNFACE)));
    COLORREF text = 0;
    EXPECT_EQ(ctlColorOf(second.m_hWnd, second.item(IDC_LABEL), WM_CTLCOLORSTATIC, &text), c.face);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ctlColorOf(second.m_hWnd, second.item(IDC_NAME), WM_CTLCOLOREDIT, &text), c.controlFace);
    EXPECT_EQ(text, c.controlText);
    EXPECT_EQ(
        ctlColorOf(second.m_hWnd, second.item(IDC_ICONBTN), WM_CTLCOLORBTN), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ctlColorOf(first.m_hWnd, first.item(IDC_NAME), WM_CTLCOLOREDIT), ::GetSysColor(COLOR_WINDOW));
    // Colours the dialog gives a control itself stay.
    EXPECT_EQ(ctlColorOf(second.m_hWnd, second.item(IDC_CHECK), WM_CTLCOLORSTATIC, &text), RGB(255, 255, 0));
    EXPECT_EQ(text, RGB(255, 0, 0));

    // The style sheet selects the skinned widgets by their property.
    QWidget* edit = mfc_testing::widgetOf(second.item(IDC_NAME));
    EXPECT_EQ(edit->property("cdsuiteSkin").toString(), "1");
    EXPECT_EQ(mfc_testing::widgetOf(second.item(IDC_ICONBTN))->property("cdsuiteSkin").toString(), "0");
    EXPECT_FALSE(mfc_testing::widgetOf(second.m_hWnd)->styleSheet().isEmpty());
    EXPECT_TRUE(mfc_testing::widgetOf(first.m_hWnd)->styleSheet().isEmpty());
    QImage shot = edit->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() / 2), qColor(c.controlFace));
    // A control the dialog colours itself (a label over a picture) is left out of the style
    // sheet too, so the skin paints nothing over the dialog's colours.
    QWidget* check = mfc_testing::widgetOf(second.item(IDC_CHECK));
    check->repaint();
    EXPECT_TRUE(pumpUntil([&] { return check->property("cdsuiteSkin").toString() == "0"; }, 10000));
    EXPECT_EQ(mfc_testing::widgetOf(second.item(IDC_LABEL))->property("cdsuiteSkin").toString(), "1");
}

TEST_F(SkinKitTest, ApplyAndRemoveOneWindowAndAllDialogs)
{
    ASSERT_TRUE(SkinLoadFile((kSkins + "/devior.smf").c_str()));
    show(first);
    EXPECT_FALSE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(SkinApplyToWindow(first.m_hWnd, "Dialog"));
    EXPECT_TRUE(isSkinned(first.m_hWnd));
    EXPECT_FALSE(isSkinned(first.item(IDC_ICONBTN))); // still out
    EXPECT_FALSE(SkinApplyToWindow(first.m_hWnd, "Frame")); // the skin has no such section
    EXPECT_FALSE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(SkinApplyToWindow(first.m_hWnd, "Dialog"));

    ASSERT_TRUE(SkinApplyToAllDialogs("Dialog"));
    show(second);
    EXPECT_TRUE(isSkinned(second.m_hWnd));
    // "None": the dialogs skinned as they were made lose the skin, the one applied by hand
    // goes with its own call.
    EXPECT_TRUE(SkinRemoveFromAllDialogs());
    EXPECT_FALSE(isSkinned(second.m_hWnd));
    EXPECT_TRUE(mfc_testing::widgetOf(second.m_hWnd)->styleSheet().isEmpty());
    EXPECT_TRUE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(SkinRemoveFromWindow(first.m_hWnd));
    EXPECT_FALSE(isSkinned(first.m_hWnd));
    EXPECT_FALSE(isSkinned(first.item(IDC_NAME)));
    EXPECT_TRUE(pumpUntil(
        [&] { return pixelAt(first.m_hWnd, 2, 2) == qColor(::GetSysColor(COLOR_BTNFACE)); }, 10000));

    // A removed window stays out when a new dialog hook would meet it; applying brings it back.
    EXPECT_TRUE(SkinApplyToWindow(first.m_hWnd, "Dialog"));
    EXPECT_TRUE(isSkinned(first.m_hWnd));
    EXPECT_FALSE(isSkinned(first.item(IDC_ICONBTN)));
}

TEST_F(SkinKitTest, LoadingRecoloursSkinnedWindowsAndABadFileChangesNothing)
{
    ASSERT_TRUE(SkinLoadFile((kSkins + "/devior.smf").c_str()));
    ASSERT_TRUE(SkinApplyToAllDialogs("Dialog"));
    show(first);
    const skin::SkinColors devior = colorsOf("devior.smf"), xplus = colorsOf("x-plus.smf");
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(first.m_hWnd, 2, 2) == qColor(devior.face); }, 10000));

    // The burners write "<folder>\x-plus.smf" after a folder that ends in a separator.
    EXPECT_TRUE(SkinLoadFile((kSkins + "/\\x-plus.smf").c_str()));
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(first.m_hWnd, 2, 2) == qColor(xplus.face); }, 10000));

    // A broken file is said, with its name and why; a missing one is not.
    testing_support::TempDir dir;
    std::ofstream(dir.file("broken.smf")) << "[Dialog]\nFace=#123456\n";
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(SkinLoadFile((dir.file("broken.smf")).c_str()));
        EXPECT_FALSE(SkinLoadFile((dir.file("missing.smf")).c_str()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
            "The skin file " + dir.file("broken.smf")
                + " cannot be used: line 1: section [Dialog] lacks a colour.");
        EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(ctlColorOf(first.m_hWnd, first.m_hWnd, WM_CTLCOLORDLG), xplus.face);

    // Before a skin is loaded a dialog may be skinned by name; it shows the skin once loaded.
    SkinKitExit();
    ASSERT_TRUE(SkinKitInit(nullptr));
    ASSERT_FALSE(SkinApplyToAllDialogs("Dialog"));
    show(second);
    EXPECT_FALSE(isSkinned(second.m_hWnd));
    ASSERT_TRUE(SkinLoadFile((kSkins + "/kromo.smf").c_str()));
    EXPECT_TRUE(isSkinned(second.m_hWnd));
}

// A skin asking for sizes the kit does not draw is refused with one box naming the file, and
// the dialogs keep the platform's own look (before, sizes cut to 512 px left buttons blank).
TEST_F(SkinKitTest, ASkinWithHugeSizesIsRefusedAndTheDialogsKeepTheirLook)
{
    testing_support::TempDir dir;
    std::ofstream(dir.file("huge.smf")) << "[Skin]\nName=Huge\n[Dialog]\nFace=#202020\nText=#FFFFFF\n"
                                           "ControlFace=#FFFFFF\nControlText=#000000\nHighlight=#0000FF\n"
                                           "HighlightText=#FFFFFF\nStyleSheet = <<END\n"
                                           "QLabel[cdsuiteSkin=\"1\"], QPushButton[cdsuiteSkin=\"1\"] "
                                           "{ font-size: 10000000px; padding: 500000px; }\nEND\n";
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(SkinLoadFile(dir.file("huge.smf").c_str()));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "The skin file " + dir.file("huge.smf")
            + " cannot be used: line 11: font-size 10000000px is more than a skin may give (32px).");
    SkinApplyToAllDialogs("Dialog");
    show(first);
    QWidget* button = mfc_testing::widgetOf(first.item(IDC_APPLY));
    ASSERT_TRUE(button);
    EXPECT_TRUE(
        button->styleSheet().isEmpty() && mfc_testing::widgetOf(first.m_hWnd)->styleSheet().isEmpty());
    EXPECT_EQ(ctlColorOf(first.m_hWnd, first.m_hWnd, WM_CTLCOLORDLG), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_LT(button->sizeHint().height(), 100);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(SkinKitTest, ExitTakesEverySkinOffAndCallsBeforeInitDoNothing)
{
    ASSERT_TRUE(SkinLoadFile((kSkins + "/kromo.smf").c_str()));
    ASSERT_TRUE(SkinApplyToAllDialogs("Dialog"));
    show(first);
    ASSERT_TRUE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(SkinKitExit());
    EXPECT_FALSE(isSkinned(first.m_hWnd));
    EXPECT_TRUE(mfc_testing::widgetOf(first.m_hWnd)->styleSheet().isEmpty());
    EXPECT_EQ(ctlColorOf(first.m_hWnd, first.m_hWnd, WM_CTLCOLORDLG), ::GetSysColor(COLOR_BTNFACE));

    EXPECT_FALSE(SkinLoadFile((kSkins + "/kromo.smf").c_str()));
    EXPECT_FALSE(SkinApplyToAllDialogs("Dialog"));
    EXPECT_FALSE(SkinApplyToWindow(first.m_hWnd, "Dialog"));
    show(second);
    EXPECT_FALSE(isSkinned(second.m_hWnd));
    // The window still works through the procedure the kit left in place.
    EXPECT_EQ(ctlColorOf(first.m_hWnd, first.item(IDC_NAME), WM_CTLCOLOREDIT), ::GetSysColor(COLOR_WINDOW));
    ASSERT_TRUE(SkinKitInit(nullptr));
}

TEST_F(SkinKitTest, PopupMenuChoiceReachesTheOwnerWithOrWithoutASkin)
{
    show(first);
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_POPUP));
    ASSERT_NE(menu, nullptr);
    HMENU sub = ::GetSubMenu(menu, 0);
    // No skin loaded (a missing skin file): a plain menu all the same.
    mfc_testing::scriptMenuChoices({ ID_SKIN_KROMO });
    EXPECT_TRUE(SkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, 10, 10, first.m_hWnd, nullptr));
    ASSERT_TRUE(SkinLoadFile((kSkins + "/kromo.smf").c_str()));
    mfc_testing::scriptMenuChoices({ ID_SKIN_NONE });
    EXPECT_TRUE(SkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, 10, 10, first.m_hWnd, nullptr));
    EXPECT_TRUE(pumpUntil([&] { return first.commands.size() == 2; }, 10000));
    EXPECT_EQ(first.commands, (std::vector<UINT> { ID_SKIN_KROMO, ID_SKIN_NONE }));

    // Shown for real, the menu carries the skin's style sheet.
    QString sheet;
    QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            sheet = m->styleSheet();
            m->close();
        }
    });
    SkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, 10, 10, first.m_hWnd, nullptr);
    const skin::SkinColors c = colorsOf("kromo.smf");
    EXPECT_TRUE(sheet.contains(qColor(c.highlight).name(), Qt::CaseInsensitive)) << sheet.toStdString();
    ::DestroyMenu(menu);
}

TEST(SkinCallRecorder, RecordsTheCallsInOrderWithTheirArguments)
{
    SkinCallRecorder outer;
    {
        SkinCallRecorder rec;
        SkinKitInit(nullptr);
        SkinLoadFile((kSkins + "/devior.smf").c_str());
        SkinApplyToAllDialogs("Dialog");
        HWND owner = reinterpret_cast<HWND>(0x1234);
        SkinApplyToWindow(owner, "Dialog");
        SkinRemoveFromWindow(owner);
        SkinRemoveFromAllDialogs();
        mfc_testing::scriptMenuChoices({ 0 });
        HMENU m = ::CreatePopupMenu();
        SkinTrackPopupMenu(m, TPM_RIGHTBUTTON, 15, 25, owner, nullptr);
        ::DestroyMenu(m);
        SkinKitExit();
        EXPECT_EQ(rec.functions(),
            (std::vector<std::string> { "SkinKitInit", "SkinLoadFile", "SkinApplyToAllDialogs",
                "SkinApplyToWindow", "SkinRemoveFromWindow", "SkinRemoveFromAllDialogs", "SkinTrackPopupMenu",
                "SkinKitExit" }));
        const auto& calls = rec.calls();
        EXPECT_EQ(calls[1].text, kSkins + "/devior.smf");
        EXPECT_EQ(calls[2].text, "Dialog");
        EXPECT_EQ(calls[3].window, owner);
        EXPECT_EQ(calls[6].window, owner);
        EXPECT_EQ(calls[6].menu, m);
        EXPECT_EQ(calls[6].flags, (UINT)TPM_RIGHTBUTTON);
        EXPECT_EQ(calls[6].x, 15);
        EXPECT_EQ(calls[6].y, 25);
        EXPECT_FALSE(calls[6].hasRect);
    }
    // The recorder before it takes the calls again.
    SkinKitInit(nullptr);
    SkinKitExit();
    EXPECT_EQ(outer.functions(), (std::vector<std::string> { "SkinKitInit", "SkinKitExit" }));
}

} // namespace
