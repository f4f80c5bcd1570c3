// Fuzz target: edit scripts (fuzz/EditScript.h) on the editing view, offscreen. Every document
// the editor makes must open again and save the same bytes, and every undo and redo must
// rebuild its state.
#include "labelapp/view/fuzz/EditScript.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/afxwin.h"
#include "resources/zelvane/resource.h"
#include "testing/FuzzSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace
{
class CFuzzFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CFuzzFrame)
};
IMPLEMENT_DYNCREATE(CFuzzFrame, CFrameWnd)

struct Session {
    Session()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_labelapp_edit_reopen";
        static char* argv[] = { name, nullptr };
        qt = new QApplication(argc, argv);
        tmpl = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CFuzzFrame),
            RUNTIME_CLASS(CZelvaneView));
        app.AddDocTemplate(tmpl);
        app.OnFileNew();
        fuzzCheck(frame() && view());
        frame()->MoveWindow(0, 0, 700, 600);
    }
    CFrameWnd* frame() const { return static_cast<CFrameWnd*>(app.m_pMainWnd); }
    CZelvaneView* view() const { return static_cast<CZelvaneView*>(frame()->GetActiveView()); }

    QApplication* qt = nullptr;
    CWinApp app;
    CSingleDocTemplate* tmpl = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Session* session = new Session;
    session->view()->GetDocument()->SetModifiedFlag(FALSE);
    session->app.OnFileNew();
    g_fZoom = 1.4f;
    const std::string failure = edit_script::Run(session->frame(), session->view(), data, size);
    // What the script copied goes with it (the clipboard would keep it past the process's end).
    if (::OpenClipboard(session->view()->m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    // The wrappers FromHandle made while drawing, dropped as an idle pass would: kept, every
    // input left more allocations than it freed and libFuzzer ran it again to scan for leaks.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
