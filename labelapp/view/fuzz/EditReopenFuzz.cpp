// Fuzz target: edit scripts (fuzz/EditScript.h) on the editing view, offscreen. Every document
// the editor makes must open again and save the same bytes, and every undo and redo must
// rebuild its state. The screen has one pixel a millimetre and the window is small: drawing
// takes time by the pixel, and what the scripts reach does not depend on the pixels' number.
#include "labelapp/view/fuzz/EditScript.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"
#include "testing/FuzzSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kStartZoomStep = 7; // 1.4, as the program starts
class CFuzzFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CFuzzFrame)
};
IMPLEMENT_DYNCREATE(CFuzzFrame, CFrameWnd)

struct Session {
    Session()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        mfc_internal::ScreenMetrics screen;
        screen.widthPixels = screen.heightPixels = 50;
        screen.widthMm = screen.heightMm = 100;
        mfc_internal::setScreenMetrics(screen);
        static int argc = 1;
        static char name[] = "fuzz_labelapp_edit_reopen";
        static char* argv[] = { name, nullptr };
        qt = new QApplication(argc, argv);
        tmpl = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CFuzzFrame),
            RUNTIME_CLASS(CZelvaneView));
        app.AddDocTemplate(tmpl);
        app.OnFileNew();
        fuzzCheck(frame() && view() && view()->ZoomStep() == kStartZoomStep);
        frame()->MoveWindow(0, 0, 320, 240);
    }
    // What an input made goes with it: a new document at the zoom every input starts with, so
    // the next input starts where this one did, and an input frees what it made (libFuzzer
    // runs an input that ends with more allocations than frees again to look for leaks).
    void startOver()
    {
        CZelvaneView* v = view();
        v->GetDocument()->SetModifiedFlag(FALSE);
        app.OnFileNew();
        // Zoomed back on the empty page, which draws at once.
        for (int before = v->ZoomStep(); before != kStartZoomStep; before = v->ZoomStep()) {
            frame()->SendMessage(WM_COMMAND, before < kStartZoomStep ? ID_ZOOM_IN : ID_ZOOM_OUT, 0);
            if (v->ZoomStep() == before)
                break;
        }
        // The wrappers FromHandle made while drawing, dropped as an idle pass would.
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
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
    const std::string failure = edit_script::Run(session->frame(), session->view(), data, size);
    // What the script copied goes with it (the clipboard would keep it past the process's end).
    if (::OpenClipboard(session->view()->m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    session->startOver();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
