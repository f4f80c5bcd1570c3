/*
 * Connects the view with dialogs that are implemented elsewhere. Two calls forward the document,
 * while the image browser gets a CViewBrowserTarget, through which it inserts objects and sets
 * backgrounds in the view that opened it.
 */
#include "labelapp/view/DialogLinks.h"

#include "labelapp/browser/ImageBrowserDlg.h"
#include "labelapp/printdlg/PrintDialogs.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

int RunTracksDialog(CZelvaneDoc* doc, CWnd* parent)
{
    return DoTracksDialog(doc, parent);
}

int RunLabelStockDialog(CZelvaneDoc* doc, CWnd* parent)
{
    // Without a document the result is 0, the same as a cancelled dialog.
    return doc ? RunLabelStockDlg(*doc, parent) : 0;
}

namespace
{
// The browser's edits of the view's current page.
class CViewBrowserTarget : public CImageBrowserTarget
{
public:
    explicit CViewBrowserTarget(CZelvaneView* view)
        : m_view(view)
    {
    }
    CPoint InsertionPoint() override
    {
        // The margins and the 20 are device pixels, which the back buffer's DC turns into page
        // units. While there is no DC the point goes back unconverted.
        CPoint at(m_view->Geometry().MarginX(), m_view->Geometry().MarginY() + 20);
        if (m_view->BackBuffer().m_hDC)
            m_view->BackBuffer().DPtoLP(&at);
        return at;
    }
    void InsertObject(CBaseObject* object) override { m_view->InsertObject(object); }
    void SetBackgroundImageFile(LPCTSTR path) override
    {
        m_view->SetBackgroundImageFile(path);
        if (CZelvaneDoc* doc = m_view->GetDocument())
            doc->CheckPointForProperty();
    }

private:
    // Not owned: the view must outlive the browser that holds this target.
    CZelvaneView* m_view;
};
} // namespace

CWnd* ShowImageBrowser(CWnd* existing, CZelvaneView* view)
{
    if (!existing) {
        auto* browser = new CImageBrowserDlg(std::make_unique<CViewBrowserTarget>(view));
        if (!browser->Create(CImageBrowserDlg::IDD, view)) {
            delete browser;
            return nullptr;
        }
        existing = browser;
    }
    // Also brings back a browser that was made earlier and hidden since.
    existing->ShowWindow(SW_SHOW);
    return existing;
}
