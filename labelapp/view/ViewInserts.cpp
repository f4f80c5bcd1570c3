// Objects inserted from outside the view's tools: pictures of the image browser and the
// gallery's stamps.
#include "labelapp/view/PictureLinks.h"
#include "labelapp/view/ZelvaneView.h"
#include "platform/win/wintypes.h"

void CZelvaneView::InsertObject(CBaseObject* object)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc) {
        delete object;
        return;
    }
    // A picture larger than the page is fitted to it.
    if (CCoverPage* page = CurrentPage())
        FitPictureToPage(object, *page);
    doc->AddObject(object);
    DeselectAll();
    RenderPage();
    SelectObject(object);
    Invalidate(TRUE);
    // A snapshot is not taken while the history is suspended.
    doc->CheckPoint(CUndoManager::kDocument);
    // The page changed: closing must offer to save it.
    doc->SetModifiedFlag(TRUE);
}
