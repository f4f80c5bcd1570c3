// Documents, views and the single-document template: new, save, reopen, failed reads and
// saves, the save question, view updates, command routing and the scrolling view.
#include "platform/mfc/afx.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "resource.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TempDir;

namespace
{
// Runs a small note application, with its own document, view, frame and application classes,
// through real windows and checks what the user would see. The fixture opens one untitled document
// before each test, and commands go to the frame as window messages, so the normal routing takes
// place. File dialogs and message boxes are answered from scripts, which also record what was
// asked. Handlers append their names to this shared list, so it must be emptied before each test.
std::vector<std::string> g_calls; // which handler took a routed command
} // namespace

// A document with one string and one number, enough to show whether contents were stored, read
// back, emptied or kept.
class CNoteDoc : public CDocument
{
    DECLARE_DYNCREATE(CNoteDoc)
public:
    CString text;
    LONG count = 0;
    bool failStore = false; // Serialize throws midway through storing
    void DeleteContents() override
    {
        text.Empty();
        count = 0;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The text goes in before the forced failure, so the archive is already partly filled
            // when the exception comes. Loading must read the text and the count in this same
            // order.
            ar << text;
            if (failStore)
                AfxThrowArchiveException(CArchiveException::generic);
            ar << count;
        } else {
            ar >> text >> count;
        }
    }
    afx_msg void OnDocCmd() { g_calls.push_back("doc"); }
    afx_msg void OnShared() { g_calls.push_back("doc-shared"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
ON_COMMAND(ID_NOTE_DOCCMD, OnDocCmd)
ON_COMMAND(ID_NOTE_SHARED, OnShared)
END_MESSAGE_MAP()

class CNoteView : public CScrollView
{
    // Counts its updates and records their hints, so the tests can tell that a view was refreshed
    // without looking at pixels.
    DECLARE_DYNCREATE(CNoteView)
public:
    int initialUpdates = 0;
    std::vector<LPARAM> hints;
    // Starts at a value that differs from the (0, 0) of an unscrolled paint.
    CPoint lastOrigin { -1, -1 };
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        // No page or line size is given, so the steps become 100 x 80 and 10 x 8 pixels; the
        // scrolling test depends on these numbers.
        SetScrollSizes(MM_TEXT, CSize(1000, 800));
        CScrollView::OnInitialUpdate();
    }
    void OnUpdate(CView* sender, LPARAM hint, CObject* obj) override
    {
        // The initial update arrives here as well, with hint 0, so a test interested in later
        // hints clears the list first.
        hints.push_back(hint);
        CScrollView::OnUpdate(sender, hint, obj);
    }
    void OnDraw(CDC* dc) override { lastOrigin = dc->GetViewportOrg(); }
    afx_msg void OnViewCmd() { g_calls.push_back("view"); }
    afx_msg void OnShared() { g_calls.push_back("view-shared"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteView, CScrollView)
BEGIN_MESSAGE_MAP(CNoteView, CScrollView)
ON_COMMAND(ID_NOTE_VIEWCMD, OnViewCmd)
ON_COMMAND(ID_NOTE_SHARED, OnShared)
END_MESSAGE_MAP()

class CNoteFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CNoteFrame)
public:
    afx_msg void OnFrameCmd() { g_calls.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CNoteFrame, CFrameWnd)
ON_COMMAND(ID_NOTE_FRAMECMD, OnFrameCmd)
END_MESSAGE_MAP()

class CNoteApp : public CWinApp
{
public:
    afx_msg void OnAppCmd() { g_calls.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
// ID_NOTE_FRAMECMD is mapped here and in the frame on purpose: "app" in the list for that command
// would mean the frame had been passed over.
BEGIN_MESSAGE_MAP(CNoteApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_NOTE_APPCMD, OnAppCmd)
ON_COMMAND(ID_NOTE_FRAMECMD, OnAppCmd)
END_MESSAGE_MAP()

namespace
{

// Holds the application, its single-document template and a temporary folder. The accessors look
// the objects up on each call, since closing the window ends the document and the view.
class DocView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        tmpl = new CSingleDocTemplate(
            IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView));
        app.AddDocTemplate(tmpl);
        // Creates the document, the frame and the view together, so every test begins with an
        // untitled, empty note.
        app.OnFileNew();
        ASSERT_TRUE(frame());
        // Smaller than the 1000 x 800 content, so both scroll bars are present at the start.
        frame()->MoveWindow(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // Null when the test itself closed the window; doc() would then have nothing to return.
        if (CWnd* f = app.m_pMainWnd) {
            doc()->SetModifiedFlag(FALSE);
            f->DestroyWindow();
        }
        QCoreApplication::processEvents();
    }
    CFrameWnd* frame() { return static_cast<CFrameWnd*>(app.m_pMainWnd); }
    CNoteDoc* doc() { return static_cast<CNoteDoc*>(tmpl->m_pOnlyDoc); }
    CNoteView* view() { return static_cast<CNoteView*>(frame()->GetActiveView()); }
    CString title()
    {
        CString t;
        frame()->GetWindowText(t);
        return t;
    }
    void command(UINT id) { frame()->SendMessage(WM_COMMAND, id, 0); }

    CNoteApp app;
    CSingleDocTemplate* tmpl = nullptr;
    TempDir dir;
};

// Follows one note through its first save, New and reopening. The single document and its view are
// reused, so the count of initial updates rises from 1 to 2 to 3 and the document pointer stays
// the same.
TEST_F(DocView, NewSaveAndReopen)
{
    EXPECT_EQ(title(), CString("Untitled - Note Test"));
    EXPECT_EQ(view()->GetDocument(), doc());
    EXPECT_EQ(frame()->GetActiveDocument(), doc());
    EXPECT_EQ(view()->initialUpdates, 1);
    doc()->text = "hello";
    doc()->count = 42;
    doc()->SetModifiedFlag();

    // Save on an untitled document asks for a name, with the template's filter.
    std::string path = dir.file("first.tst");
    // Scripts one dialog that returns this path; the check after the command proves that exactly
    // one was shown.
    mfc_testing::scriptFileDialogs({ { path } });
    command(ID_FILE_SAVE);
    ASSERT_EQ(mfc_testing::fileDialogCalls().size(), 1u);
    EXPECT_FALSE(mfc_testing::fileDialogCalls()[0].open);
    EXPECT_NE(mfc_testing::fileDialogCalls()[0].filter.find("Note files (*.tst)"), std::string::npos);
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_EQ(doc()->GetPathName(), CString(path.c_str()));
    // Saving under a new name goes through SetPathName, which takes the title from the last part
    // of the path.
    EXPECT_EQ(title(), CString("first.tst - Note Test"));
    EXPECT_FALSE(TempDir::stagedCopyLeft(path));

    // New empties the one document; reopening reads it back into the same objects.
    CNoteDoc* same = doc();
    // The document was just saved, so New raises no save question and no answer is scripted.
    command(ID_FILE_NEW);
    EXPECT_EQ(doc(), same);
    EXPECT_TRUE(doc()->text.IsEmpty());
    EXPECT_EQ(view()->initialUpdates, 2);
    ASSERT_EQ(app.OpenDocumentFile(path.c_str()), same);
    EXPECT_EQ(doc()->text, CString("hello"));
    EXPECT_EQ(doc()->count, 42);
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_EQ(view()->initialUpdates, 3);
}

// Covers both halves of a save: an exception while serializing, then a failure to write the
// finished bytes.
TEST_F(DocView, FailedSaveKeepsTheOldFile)
{
    std::string path = dir.write("kept.tst", "old bytes");
    doc()->text = "new";
    doc()->failStore = true;
    doc()->SetModifiedFlag();
    platform::ScriptedMessageBoxes boxes({ IDOK });
    // The exception is thrown while the bytes are still gathered in memory, so the old file is not
    // reached and the modified flag stays set.
    EXPECT_FALSE(doc()->OnSaveDocument(path.c_str()));
    EXPECT_EQ(TempDir::read(path), "old bytes");
    EXPECT_FALSE(TempDir::stagedCopyLeft(path));
    EXPECT_TRUE(doc()->IsModified());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The generic cause is not one of the format errors, so the general save text appears.
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to save document.");

    // Into a folder that does not exist: the file error is shown, nothing is made.
    doc()->failStore = false;
    boxes.answer(IDOK);
    std::string nowhere = dir.file("none/x.tst");
    EXPECT_FALSE(doc()->OnSaveDocument(nowhere.c_str()));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[1].text.find("x.tst"), std::string::npos);
}

TEST_F(DocView, FailedOpenKeepsTheDocumentThatWasOpen)
{
    // A damaged file: reading fails midway; the document that was open comes back as it was,
    // its unsaved changes and its name included.
    std::string good = dir.file("good.tst");
    doc()->text = "content";
    doc()->count = 7;
    // Called directly, this writes the file but does not give the document its path; the open
    // below does that.
    ASSERT_TRUE(doc()->OnSaveDocument(good.c_str()));
    std::string bytes = TempDir::read(good);
    // The count is stored last and takes four bytes. Cutting two leaves the text readable and
    // makes the count run into the end of the file, which is reported as a format error.
    std::string damaged = dir.write("damaged.tst", bytes.substr(0, bytes.size() - 2));
    ASSERT_TRUE(app.OpenDocumentFile(good.c_str()));
    // The file holds 7, so finding 8 after the failed open shows that the unsaved state was kept
    // and not read again from the file.
    doc()->count = 8;
    doc()->SetModifiedFlag();
    const int updates = view()->initialUpdates;
    // No answers the save question and OK dismisses the error box, in that order.
    platform::ScriptedMessageBoxes boxes({ IDNO, IDOK });
    EXPECT_EQ(app.OpenDocumentFile(damaged.c_str()), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 2u); // the save question, then the failure
    EXPECT_EQ(boxes.boxes()[1].text, "Unexpected file format.");
    EXPECT_EQ(doc()->text, CString("content"));
    EXPECT_EQ(doc()->count, 8);
    EXPECT_EQ(doc()->GetPathName(), CString(good.c_str()));
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(title(), CString("good.tst - Note Test"));
    EXPECT_EQ(view()->initialUpdates, updates + 1); // the views let go of what was read
    doc()->SetModifiedFlag(FALSE);

    // A file that is not there: the document stays as it was, modified flag included.
    doc()->text = "unsaved";
    doc()->SetModifiedFlag();
    boxes.answer(IDNO); // the save question before opening
    EXPECT_EQ(app.OpenDocumentFile(dir.file("missing.tst").c_str()), nullptr);
    // The recorder still holds the first two boxes; the save question and the missing file add two
    // more.
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_NE(boxes.boxes()[3].text.find("missing.tst was not found"), std::string::npos);
    EXPECT_EQ(doc()->text, CString("unsaved"));
    EXPECT_TRUE(doc()->IsModified());
}

// Opening a pipe for reading normally blocks until something opens it for writing, so a plain open
// would hang this test.
TEST_F(DocView, OpeningAFifoFailsInsteadOfWaitingForAWriter)
{
    std::string fifo = dir.file("pipe.tst");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    EXPECT_EQ(app.OpenDocumentFile(fifo.c_str()), nullptr);
    // The document is unmodified, so no save question comes first and the one box is the error.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(doc()->text.IsEmpty());
}

TEST_F(DocView, CloseAsksToSaveAModifiedDocument)
{
    doc()->SetModifiedFlag();
    {
        // Each script lives in its own block, so its answers and its count of boxes do not run
        // into the next close attempt.
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        frame()->SendMessage(WM_CLOSE);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Save changes to Untitled?");
        // The low four bits hold the button set; the icon flag sits above them and is masked off.
        EXPECT_EQ(boxes.boxes()[0].type & 0xF, (UINT)MB_YESNOCANCEL);
        ASSERT_TRUE(frame()); // still open
    }
    {
        // Yes on an untitled document asks for a name; cancelling that keeps the window.
        platform::ScriptedMessageBoxes boxes({ IDYES });
        // The empty entry stands for a cancelled dialog. DoSave then returns FALSE, and that stops
        // the close.
        mfc_testing::scriptFileDialogs({ {} });
        frame()->SendMessage(WM_CLOSE);
        ASSERT_TRUE(frame());
        EXPECT_TRUE(doc()->IsModified());
    }
    platform::ScriptedMessageBoxes boxes({ IDNO });
    frame()->SendMessage(WM_CLOSE);
    // Answering No lets the close go through without saving, and the document ends with its last
    // view.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(tmpl->m_pOnlyDoc, nullptr);
}

TEST_F(DocView, UpdateAllViewsSkipsTheSender)
{
    // Drops the hint 0 left by the initial update. Hint 5 has no sender and arrives; hint 6 names
    // this view as the sender and is skipped.
    view()->hints.clear();
    doc()->UpdateAllViews(nullptr, 5);
    doc()->UpdateAllViews(view(), 6);
    EXPECT_EQ(view()->hints, std::vector<LPARAM>({ 5 }));
}

TEST_F(DocView, CommandsGoViewThenDocumentThenFrameThenApplication)
{
    // Two of these commands have two possible takers: the frame and the application, and the view
    // and the document. One entry for each command shows that the first taker ends the search.
    for (UINT id : { ID_NOTE_VIEWCMD, ID_NOTE_DOCCMD, ID_NOTE_FRAMECMD, ID_NOTE_APPCMD, ID_NOTE_SHARED })
        command(id);
    EXPECT_EQ(g_calls, std::vector<std::string>({ "view", "doc", "frame", "app", "view-shared" }));
    // Update handlers route the same way: a command nobody handles is not found.
    EXPECT_TRUE(frame()->OnCmdMsg(ID_NOTE_DOCCMD, 0, nullptr, (void*)1));
    EXPECT_FALSE(frame()->OnCmdMsg(ID_EDIT_PASTE, 0, nullptr, (void*)1));
}

TEST_F(DocView, ScrollViewKeepsBarsAndOriginInStep)
{
    CNoteView* v = view();
    CRect client;
    // The client and outer sizes are measured while both bars are shown, for the comparison at the
    // end.
    v->GetClientRect(&client);
    CRect outer;
    v->GetWindowRect(&outer);
    // 1000 x 800 in a smaller view: both bars, each taking 16 pixels.
    EXPECT_TRUE(v->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(v->GetStyle() & WS_HSCROLL);
    int mapMode = 0;
    SIZE total {}, page {}, line {};
    v->GetDeviceScrollSizes(mapMode, total, page, line);
    // A tenth of 800 is 80, and a tenth of that is 8.
    EXPECT_EQ(page.cy, 80);
    EXPECT_EQ(line.cy, 8);

    v->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(v->GetScrollPosition(), CPoint(0, 80));
    v->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(v->GetScrollPosition(), CPoint(0, 72));
    // Asks for the end of the range, 999, and is held at the last position that still fills the
    // view.
    v->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(v->GetScrollPosition().x, 1000 - client.Width());
    v->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5000), 0);
    EXPECT_EQ(v->GetScrollPosition().y, 800 - client.Height()); // clamped
    v->ScrollToPosition(CPoint(10, 20));
    EXPECT_EQ(v->GetScrollPosition(), CPoint(10, 20));
    // One notch towards the user is three lines of 8 pixels, so y goes from 20 to 44.
    v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(v->GetScrollPosition(), CPoint(10, 44)); // three lines

    // The paint DC is shifted by the position.
    QCoreApplication::processEvents(); // the frame's first exposure
    v->Invalidate();
    v->UpdateWindow();
    EXPECT_EQ(v->lastOrigin, CPoint(-10, -44));

    // Room for everything: the bars go, the position returns to 0 and the client grows.
    frame()->MoveWindow(0, 0, 1200, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v->GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(v->GetScrollPosition(), CPoint(0, 0));
    CRect grown;
    v->GetClientRect(&grown);
    CRect grownOuter;
    v->GetWindowRect(&grownOuter);
    // Before growing, the outer width exceeded the client width by the borders plus the 16 pixels
    // of the vertical bar. Taking off the 16 leaves the borders alone, which is all that may
    // separate the two widths now.
    EXPECT_EQ(grown.Width(), grownOuter.Width() - (outer.Width() - client.Width() - 16));
}

} // namespace
