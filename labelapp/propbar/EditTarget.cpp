/*
 * Gives the property dialogs their link to the document being edited. ActiveEditTarget returns the
 * override if one is set, and otherwise an adapter that forwards to the main window's active view.
 */
#include "labelapp/propbar/EditTarget.h"

#include "labelapp/view/ZelvaneView.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

namespace
{

// Not owned; whoever sets it must reset it to null before the target is destroyed.
CPropEditTarget* g_override = nullptr;

// The editing view behind the main window.
class CViewEditTarget : public CPropEditTarget
{
public:
    void OnDocumentChanged() override { m_view->OnDocumentChanged(); }
    void RenderPage() override
    {
        m_view->RenderPage();
        m_view->Invalidate(TRUE);
    }
    void CheckPointForProperty() override { m_view->GetDocument()->CheckPointForProperty(); }
    CCoverPage* CurrentPage() override { return m_view->GetDocument()->m_pCurPage; }
    CZelvaneView* m_view = nullptr;
};

} // namespace

void SetEditTargetOverride(CPropEditTarget* target)
{
    g_override = target;
}

CPropEditTarget* ActiveEditTarget()
{
    if (g_override)
        return g_override;
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CZelvaneView*>(frame->GetActiveView()) : nullptr;
    if (!view || !view->GetDocument())
        return nullptr;
    // One shared adapter, pointed at the current view on each call, so fetch the target again and
    // do not keep it.
    static CViewEditTarget target;
    target.m_view = view;
    return &target;
}

// Compares addresses and never reads through `object`, so a pointer to a deleted object can be
// tested.
bool IsObjectOfPage(const CCoverPage* page, const CBaseObject* object)
{
    if (!page || !object)
        return false;
    if (page->m_pBackground == object)
        return true;
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;)
        if (page->m_objects.GetNext(pos) == object)
            return true;
    return false;
}
