/*
 * Runs the label document and view inside a minimal application: the constructor registers a
 * single-document template, opens a new document and sizes its frame, after which the accessors
 * fetch the live document and active view.
 */
#include "labelapp/view/bench/BenchProgram.h"

#include "resources/zelvane/resource.h"

#include <QApplication>

namespace
{
class CBenchFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CBenchFrame)
};
IMPLEMENT_DYNCREATE(CBenchFrame, CFrameWnd)
} // namespace

namespace view_bench
{

BenchProgram::BenchProgram(int width, int height, bool show)
{
    tmpl = new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CBenchFrame), RUNTIME_CLASS(CZelvaneView));
    app.AddDocTemplate(tmpl);
    app.OnFileNew();
    app.m_pMainWnd->MoveWindow(0, 0, width, height);
    if (show)
        app.m_pMainWnd->ShowWindow(SW_SHOW);
    // Lets Qt deliver the pending events before the constructor returns.
    QApplication::processEvents();
}

CZelvaneDoc* BenchProgram::doc()
{
    return static_cast<CZelvaneDoc*>(tmpl->m_pOnlyDoc);
}

CZelvaneView* BenchProgram::view()
{
    return static_cast<CZelvaneView*>(static_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveView());
}

} // namespace view_bench
