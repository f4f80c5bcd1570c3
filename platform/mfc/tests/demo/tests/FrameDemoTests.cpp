// The frame demo run offscreen: new, edit, save, reopen from the recent list, the close
// question, tool bar clicks, tips and prompts, and the resizable bars' sizes in their INI.
#include "platform/mfc/mfctesting.h"
#include "platform/mfc/tests/demo/framedemo_res.h"
#include "platform/mfc/tests/demo/tests/DemoFixture.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"

#include <QWidget>

namespace
{

// Drives the demo application by sending it commands, mouse messages and close messages, then
// checks what a user would see: the title, status panes, document lines, bar sizes and saved
// profile values. Each test calls start() before it touches the frame or the document. Anything
// the run will need, such as scripted dialog answers or INI contents, has to be in place before
// the message that uses it. Pane texts and button states that depend on update handlers are read
// after an explicit app.OnIdle(0).
TEST_F(Demo, NewEditSaveAndReopenFromTheRecentList)
{
    start();
    EXPECT_EQ(title(), CString("Untitled - Frame Demo"));
    command(ID_DEMO_ADDLINE);
    command(ID_DEMO_ADDLINE);
    EXPECT_TRUE(doc()->IsModified());
    app.OnIdle(0);
    CStatusBar& sb = frame()->m_wndStatusBar;
    EXPECT_EQ(sb.GetPaneText(1), CString("Lines: 2"));
    EXPECT_FALSE(sb.GetPaneText(2).IsEmpty()); // the clock

    std::string path = dir.file("two.fdm");
    // An untitled document has no path, so the save command asks for one; the answer must be
    // queued before the command runs.
    mfc_testing::scriptFileDialogs({ { path } });
    command(ID_FILE_SAVE);
    EXPECT_EQ(title(), CString("two.fdm - Frame Demo"));
    // Emptying the document first proves that the two lines seen after the reopen came from the
    // file.
    command(ID_FILE_NEW);
    EXPECT_EQ(doc()->m_lines.GetSize(), 0);
    command(ID_FILE_MRU_FILE1);
    // ASSERT rather than EXPECT, because the next check indexes element 1.
    ASSERT_EQ(doc()->m_lines.GetSize(), 2);
    EXPECT_EQ(doc()->m_lines[1], CString("Line 2 of the demo document"));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), CString(path.c_str()));
}

TEST_F(Demo, CloseAsksAboutAModifiedDocumentAfterSavingTheBarSizes)
{
    start();
    command(ID_DEMO_ADDLINE);
    // The question appears inside SendMessage, so its answer is scripted beforehand; IDCANCEL must
    // leave the frame alive.
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    frame()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(frame()); // still open
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Save changes to Untitled?");
    // The sizes were written before the question.
    EXPECT_EQ(GetPrivateProfileInt("SCBar-121", "sizeVertCX", -1, CDemoFrame::IniPath()), 250u);
    EXPECT_EQ(GetPrivateProfileInt("SCBar-125", "sizeFloatCX", -1, CDemoFrame::IniPath()), 300u);
    // The document is still modified, so the second close asks again; IDNO discards the line and
    // lets the frame go.
    boxes.answer(IDNO);
    frame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(Demo, ResizableBarsTakeTheirSizesFromTheIni)
{
    {
        // The batch is committed before start(), so the values are in the INI when the bars look
        // for their sizes.
        platform::ProfileBatch ini((LPCTSTR)CDemoFrame::IniPath());
        ini.write("SCBar-121", "sizeVertCX", "180");
        ini.write("SCBar-125", "sizeFloatCX", "320");
        ini.write("SCBar-125", "sizeFloatCY", "90");
        ASSERT_TRUE(ini.commit());
    }
    start();
    CRect gallery;
    frame()->m_wndGallery.GetWindowRect(&gallery);
    EXPECT_EQ(gallery.Width(), 180);
    EXPECT_FALSE(frame()->m_wndGallery.IsFloating());
    ASSERT_TRUE(frame()->m_wndProps.IsFloating());
    CRect props;
    frame()->m_wndProps.GetClientRect(&props);
    // The floating size is compared with the client area, while the docked gallery above is
    // measured by its window rectangle.
    EXPECT_EQ(props.Size(), CSize(320, 90));
    // Dragging the gallery's edge makes it wider; the new width is saved at close.
    CRect client;
    frame()->m_wndGallery.GetClientRect(&client);
    // The grab point lies 2 pixels inside the right edge, at half height, where the bar takes a
    // press as a resize.
    CPoint edge(client.right - 2, client.Height() / 2);
    frame()->m_wndGallery.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge.x, edge.y));
    frame()->m_wndGallery.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge.x + 40, edge.y));
    frame()->m_wndGallery.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(edge.x + 40, edge.y));
    frame()->m_wndGallery.GetWindowRect(&gallery);
    // The drag moved 40 pixels to the right, so 180 + 40 = 220.
    EXPECT_EQ(gallery.Width(), 220);
    frame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(GetPrivateProfileInt("SCBar-121", "sizeVertCX", -1, CDemoFrame::IniPath()), 220u);
}

TEST_F(Demo, ToolBarButtonsClickShowTipsAndPrompts)
{
    start();
    CToolBar& tb = frame()->m_wndToolBar;
    ASSERT_EQ(tb.GetCount(), 7);
    // Separators count as items, so index 3 is one of the 7.
    EXPECT_EQ(tb.GetItemID(3), (UINT)ID_SEPARATOR);
    int add = tb.CommandToIndex(ID_DEMO_ADDLINE);
    CRect r;
    tb.GetItemRect(add, &r);
    CPoint c = r.CenterPoint();
    // A move with no button down is a hover, which sets both the tip and the prompt in pane 0.
    tb.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(mfc_testing::widgetOf(tb.m_hWnd)->toolTip(), QString("Add line"));
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(0), CString("Add a line to the document"));
    tb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    tb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    QCoreApplication::processEvents();
    EXPECT_EQ(doc()->m_lines.GetSize(), 1);

    // Idle updates check the toggles and grey what nobody handles.
    app.OnIdle(0);
    EXPECT_EQ(tb.GetButtonStyle(tb.CommandToIndex(ID_DEMO_GALLERY)) & TBBS_CHECKED, (UINT)TBBS_CHECKED);
    command(ID_DEMO_GALLERY);
    // The command toggles the bar; the button's check follows in the idle pass.
    app.OnIdle(0);
    EXPECT_EQ(tb.GetButtonStyle(tb.CommandToIndex(ID_DEMO_GALLERY)) & TBBS_CHECKED, 0u);
    // The second bar docks at the right as a column.
    CRect bar2, main;
    frame()->m_wndToolBar2.GetWindowRect(&bar2);
    frame()->GetWindowRect(&main);
    EXPECT_GT(bar2.Height(), bar2.Width());
}

} // namespace
