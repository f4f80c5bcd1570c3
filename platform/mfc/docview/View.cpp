// CView: joins its document at creation, draws through OnPrepareDC and OnDraw, routes commands
// to its document, and tells its frame when it gets the focus.
#include "platform/mfc/docview/View.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/print/PrintInfo.h"

// Connects a window to a document and to the frame around it. The creation parameters carry the
// document, OnCreate joins its view list, and the destructor leaves it again. Painting and
// printing both draw through the virtual OnDraw, while commands the view does not handle go on to
// the document. The frame's active view follows the focus and is cleared when the window ends,
// just before the object deletes itself.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CView::~CView()
{
    // Leaving may delete the document if this was its last view, so m_pDocument must not be used
    // afterwards.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // Climbs through windows in between, so a view nested several levels deep still finds its
    // nearest frame.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass
            = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The cast is unchecked: whoever creates a view must pass a CCreateContext or null as the
    // parameter. With null the view starts without a document.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // Done while the parent chain still exists, so the frame does not keep a pointer to a view
    // that PostNcDestroy deletes.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // Views are made with new by their frame and end with their window.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // OnDraw relies on the mapping mode and origin set here; a scrolling view would otherwise draw
    // unshifted.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* info)
{
    // A job that does not know its page count prints the first page only.
    if (info)
        info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView*, CView*)
{
    // The focus test, like the active view test in OnSetFocus, stops the two methods from calling
    // each other in circles.
    if (activate && m_hWnd && GetFocus() != this)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*)
{
}

void CView::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() != this)
        frame->SetActiveView(this, FALSE);
}

// Printing is refused by default; a view that prints overrides this and can return
// DoPreparePrinting.
BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    return FALSE;
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}
void CView::OnPrint(CDC* dc, CPrintInfo*)
{
    OnDraw(dc);
}
void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    return mfc_print::DoPreparePrinting(this, info);
}

mfc_print::PrintView CView::printView()
{
    using namespace std::placeholders;
    // Binding pointers to virtual members still calls the overrides. The bound `this` is a raw
    // pointer, so the view must outlive the returned hooks.
    return { std::bind(&CView::OnPreparePrinting, this, _1), std::bind(&CView::OnBeginPrinting, this, _1, _2),
        std::bind(&CView::OnPrepareDC, this, _1, _2), std::bind(&CView::OnPrint, this, _1, _2),
        std::bind(&CView::OnEndPrinting, this, _1, _2) };
}

void CView::OnFilePrint()
{
    const MSG* msg = GetCurrentMessage();
    const bool direct = msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
    mfc_print::RunPrintJob(printView(), this, m_pDocument ? m_pDocument->GetTitle() : CString(), direct);
}

void CView::OnFilePrintPreview()
{
    // Print in the preview closes it and prints as the view's own Print command does.
    const HWND self = m_hWnd;
    // The callback holds the window handle instead of `this`, so a view that has gone by then is
    // detected and not used.
    mfc_print::PrintPreview(printView(), this, m_pDocument ? m_pDocument->GetTitle() : CString(), [self] {
        if (::IsWindow(self))
            ::SendMessage(self, WM_COMMAND, ID_FILE_PRINT, 0);
    });
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The view, then its document.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
