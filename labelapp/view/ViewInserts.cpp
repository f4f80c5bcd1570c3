// Objects inserted from outside the view's tools: pictures of the image browser and the
// gallery's stamps.
#include "labelapp/view/ZelvaneView.h"

void CZelvaneView::InsertObject(CBaseObject* object)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc) {
        delete object;
        return;
    }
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
