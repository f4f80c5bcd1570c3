/*
 * Runs the real document, view and frame inside a test and drives them by window messages, as a
 * user's input would. SetUp fixes the screen metrics and zoom, opens a document through the
 * template and sizes the view; TearDown destroys the window and puts the globals back. In between,
 * the input helpers send messages straight to the view or frame, while a recording bar and the
 * probes for command state show what came of them. Pixels are read from the view's work surface,
 * so a test calls paint first.
 */
#include "labelapp/view/tests/ViewTesting.h"

#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>

// The document template creates the frame from its runtime class, which needs this macro.
IMPLEMENT_DYNCREATE(CViewTestFrame, CFrameWnd)

void CRecordingBar::SetObject(CBaseObject* object)
{
    shown = object;
    // Nulls are recorded too, so a test can check that the bar was emptied and in which order.
    setCalls.push_back(object);
}

void CRecordingBar::UpdatePosition(CBaseObject* object)
{
    positionCalls.push_back(object);
}

void ViewTest::SetUp()
{
    mfc_internal::ScreenMetrics m;
    m.widthPixels = screenPixels_;
    m.heightPixels = screenPixels_;
    m.widthMm = 100;
    m.heightMm = 100;
    mfc_internal::setScreenMetrics(m);
    savedZoom_ = g_fZoom;
    // The zoom is global to the process, so the old value is kept for TearDown.
    g_fZoom = 1.4f;
    tmpl_ = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CViewTestFrame),
        RUNTIME_CLASS(CZelvaneView));
    app_.AddDocTemplate(tmpl_);
    app_.OnFileNew();
    // Stops SetUp here on failure. The frame is checked first because view() goes through it.
    ASSERT_TRUE(frame());
    ASSERT_TRUE(view());
    clientSize(600, 500);
}

void ViewTest::TearDown()
{
    if (CWnd* f = app_.m_pMainWnd) {
        doc()->SetModifiedFlag(FALSE);
        f->DestroyWindow();
    }
    // Lets pending events of the destroyed window run before the globals they may use are reset.
    QCoreApplication::processEvents();
    g_fZoom = savedZoom_;
    g_pRefDC = nullptr;
    mfc_internal::resetScreenMetrics();
}

void ViewTest::newDocument()
{
    // A modified document would make OnFileNew ask whether to save, and no one is there to answer.
    doc()->SetModifiedFlag(FALSE);
    app_.OnFileNew();
}

CViewTestFrame* ViewTest::frame() const
{
    return static_cast<CViewTestFrame*>(app_.m_pMainWnd);
}

// Looked up on each call instead of being stored, so it stays right after newDocument.
CZelvaneView* ViewTest::view() const
{
    return static_cast<CZelvaneView*>(frame()->GetActiveView());
}

CZelvaneDoc* ViewTest::doc() const
{
    return static_cast<CZelvaneDoc*>(tmpl_->m_pOnlyDoc);
}

void ViewTest::clientSize(int w, int h)
{
    // The view itself is sized (the frame's outer size does not follow exactly); scroll bars
    // come and go with the size, so adjust until the client area fits.
    for (int i = 0; i < 4; ++i) {
        CRect client;
        view()->GetClientRect(&client);
        if (client.Width() == w && client.Height() == h)
            return;
        CRect outer;
        view()->GetWindowRect(&outer);
        // Grows the outer size by what the client area lacks: 585 wide where 600 is wanted adds
        // 15.
        view()->MoveWindow(0, 0, outer.Width() + w - client.Width(), outer.Height() + h - client.Height());
        QCoreApplication::processEvents();
    }
}

void ViewTest::command(UINT id)
{
    frame()->SendMessage(WM_COMMAND, id, 0);
}

namespace
{
class CProbeCmdUI : public CCmdUI
{
public:
    void Enable(BOOL on = TRUE) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check = 1) override { checked = check; }
    void SetRadio(BOOL on = TRUE) override { checked = on ? 1 : 0; }
    void SetText(LPCTSTR) override { }
    BOOL enabled = TRUE;
    // Stays -1 when the handler sets no check, which differs from an explicit 0.
    int checked = -1;
};

CProbeCmdUI probe(CWnd* target, UINT id)
{
    CProbeCmdUI ui;
    ui.m_nID = id;
    // FALSE keeps a command without a handler from being disabled, so enabled() reports only what
    // a handler decided.
    ui.DoUpdate(target, FALSE);
    return ui;
}
} // namespace

bool ViewTest::enabled(UINT id)
{
    return probe(frame(), id).enabled != FALSE;
}

int ViewTest::checked(UINT id)
{
    return probe(frame(), id).checked;
}

void ViewTest::down(int x, int y)
{
    view()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void ViewTest::move(int x, int y, bool button)
{
    view()->SendMessage(WM_MOUSEMOVE, button ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

void ViewTest::up(int x, int y)
{
    view()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The first move only hovers, which sets the drag mode before the press. The stop halfway gives
// the gesture two moves with the button held.
void ViewTest::drag(int x1, int y1, int x2, int y2)
{
    move(x1, y1, false);
    down(x1, y1);
    move((x1 + x2) / 2, (y1 + y2) / 2);
    move(x2, y2);
    up(x2, y2);
}

void ViewTest::key(UINT vk)
{
    view()->SendMessage(WM_KEYDOWN, vk, 1);
}

void ViewTest::keyUp(UINT vk)
{
    view()->SendMessage(WM_KEYUP, vk, 1);
}

void ViewTest::paint()
{
    view()->Invalidate(FALSE);
    view()->UpdateWindow();
    QCoreApplication::processEvents();
}

unsigned ViewTest::surfacePixel(int x, int y)
{
    COLORREF c = ::GetPixel(view()->WorkSurface().m_hDC, x, y);
    // Swaps a COLORREF, which has blue in the high byte, to 0xRRGGBB.
    return unsigned(GetRValue(c)) << 16 | unsigned(GetGValue(c)) << 8 | GetBValue(c);
}

CBaseObject* ViewTest::addShape(int x, int y, int w, int h)
{
    // Takes a positive height and subtracts it, as y grows upwards: y -1000 and h 2000 put the
    // bottom at -3000.
    auto* shape = new CShape(CRect(x, y, x + w, y - h), CShape::rectangle, RGB(192, 192, 192), RGB(0, 0, 0));
    doc()->AddObject(shape);
    return shape;
}

CBaseObject* ViewTest::objectAt(int index) const
{
    POSITION pos = page()->m_objects.FindIndex(index);
    return pos ? static_cast<CBaseObject*>(page()->m_objects.GetAt(pos)) : nullptr;
}
