// The view's edit commands and their update rules: undo and redo, z-order, alignment and
// sizing, backgrounds, grid, lock, select all, delete, the dialogs, the context menu and the
// Help links. The clipboard commands are in ViewClipboard.cpp.
#include "controls/HyperlinkStatic.h"
#include "controls/ProgramFolder.h"
#include "labelapp/view/DialogLinks.h"
#include "labelapp/view/PictureLinks.h"
#include "labelapp/view/PropertyBarLink.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/ColorDialog.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <algorithm>
#include <climits>

namespace
{
CBaseObject* objectOf(CObject* o)
{
    return static_cast<CBaseObject*>(o);
}

// The selected objects the align commands move: all but circular texts.
std::vector<CBaseObject*> alignable(CCoverPage* page)
{
    std::vector<CBaseObject*> out;
    for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_selection.GetNext(pos));
        if (!object->IsKindOf(RUNTIME_CLASS(CCirText)))
            out.push_back(object);
    }
    return out;
}
} // namespace

// ---- undo and redo

void CZelvaneView::StepHistory(bool forward)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // Undo and redo share one path; with no step to take, the page is still rendered and the views
    // refreshed.
    if (forward ? doc->CanRedo() : doc->CanUndo()) {
        // Every object of the page is replaced.
        EndGesture();
        // Has to run before the step, while the objects it is given still exist.
        ForgetShownObjects(CurrentPage()->m_objects);
        if (forward)
            doc->Redo();
        else
            doc->Undo();
        // A step may change the label stocks, and with them the page sizes.
        UpdateScrollSizes();
    }
    RenderPage();
    doc->UpdateAllViews(nullptr);
}

void CZelvaneView::OnEditUndo()
{
    StepHistory(false);
}

void CZelvaneView::OnEditRedo()
{
    StepHistory(true);
}

void CZelvaneView::OnUpdateEditUndo(CCmdUI* ui)
{
    CZelvaneDoc* doc = GetDocument();
    ui->Enable(doc && doc->CanUndo());
}

void CZelvaneView::OnUpdateEditRedo(CCmdUI* ui)
{
    CZelvaneDoc* doc = GetDocument();
    ui->Enable(doc && doc->CanRedo());
}

// ---- z-order

void CZelvaneView::OnZOrder(UINT id)
{
    CCoverPage* page = CurrentPage();
    CObjPropertyBarLink* bar = PropertyBar();
    CBaseObject* object = bar ? bar->GetObject() : nullptr;
    if (!page)
        return;
    // The object to move is the one the property bar shows, not the selection. `at` is null for no
    // object, for the background and for an object that is not in this page's list, and then
    // nothing moves.
    POSITION at = object && object != page->m_pBackground ? page->m_objects.Find(object) : nullptr;
    if (at) {
        // GetNext and GetPrev step the copies they are given. In a list A, B, C with `at` on B,
        // `above` ends on C and `below` on A; past either end the copy becomes null. The head is
        // the back and the tail the front.
        POSITION above = at, below = at;
        page->m_objects.GetNext(above);
        page->m_objects.GetPrev(below);
        switch (id) {
        case ID_BRING_TO_FRONT:
            if (above) {
                // RemoveAt only unlinks the node; the object itself lives on and goes in again at
                // the tail.
                page->m_objects.RemoveAt(at);
                page->m_objects.AddTail(object);
            }
            break;
        case ID_SEND_TO_BACK:
            if (below) {
                page->m_objects.RemoveAt(at);
                page->m_objects.AddHead(object);
            }
            break;
        case ID_NEXT_IN_ORDER:
            if (above) {
                // Swaps the pointers held by two neighbouring nodes: moving B up turns A, B, C
                // into A, C, B.
                CObject* other = page->m_objects.GetAt(above);
                page->m_objects.SetAt(above, object);
                page->m_objects.SetAt(at, other);
            }
            break;
        case ID_PREVIOUS_IN_ORDER:
            if (below) {
                CObject* other = page->m_objects.GetAt(below);
                page->m_objects.SetAt(below, object);
                page->m_objects.SetAt(at, other);
            }
            break;
        default:
            break;
        }
    }
    OnDocumentChanged();
    Redraw();
}

// ---- alignment and sizing

void CZelvaneView::OnAlign(UINT id)
{
    // Other ids leave before anything is touched, so they make no undo step.
    static const UINT commands[] = { ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_BOTTOM,
        ID_SAME_WIDTH, ID_SAME_HEIGHT, ID_SAME_SIZE, ID_CENTER_HORIZONTAL, ID_CENTER_VERTICAL };
    CCoverPage* page = CurrentPage();
    if (!page || std::find(std::begin(commands), std::end(commands), id) == std::end(commands))
        return;
    // Circular texts are left out of both the measuring and the moving; a selection of nothing
    // else ends here.
    const std::vector<CBaseObject*> objects = alignable(page);
    if (objects.empty())
        return;
    int minX = INT_MAX, maxRight = INT_MIN, minY = INT_MAX, maxBottom = INT_MIN, maxWidth = INT_MIN,
        maxHeight = INT_MIN;
    // The extents are measured before any object moves, so the outcome does not depend on the
    // order of the selection.
    for (CBaseObject* o : objects) {
        minX = std::min(minX, o->m_x);
        maxRight = std::max(maxRight, o->Right());
        minY = std::min(minY, o->m_y);
        maxBottom = std::max(maxBottom, o->Bottom());
        maxWidth = std::max(maxWidth, o->m_width);
        maxHeight = std::max(maxHeight, o->m_height);
    }
    CObjPropertyBarLink* bar = PropertyBar();
    for (CBaseObject* o : objects) {
        switch (id) {
        case ID_ALIGN_LEFT:
            o->SetPosition(minX, o->m_y);
            break;
        case ID_ALIGN_RIGHT:
            // With maxRight 500, an object 120 wide goes to x = 380. The subtraction is done in
            // long long so that it cannot overflow.
            o->SetPosition((long long)maxRight - o->m_width, o->m_y);
            break;
        case ID_ALIGN_TOP:
            o->SetPosition(o->m_x, minY);
            break;
        case ID_ALIGN_BOTTOM:
            o->SetPosition(o->m_x, (long long)maxBottom - o->m_height);
            break;
        case ID_SAME_WIDTH:
            o->SetSize(maxWidth, o->m_height);
            break;
        case ID_SAME_HEIGHT:
            o->SetSize(o->m_width, maxHeight);
            break;
        case ID_SAME_SIZE:
            o->SetSize(maxWidth, maxHeight);
            break;
        case ID_CENTER_HORIZONTAL:
            // Centres on the page, not within the selection: page width 1200 and object width 300
            // give 600 - 150 = 450.
            o->SetPosition(page->m_nWidth / 2 - o->m_width / 2, o->m_y);
            if (bar)
                bar->UpdatePosition(o);
            break;
        case ID_CENTER_VERTICAL:
            // Page y is negative below the top edge, and so is m_height. A page 1200 high and a
            // height of -300 give -600 + 150 = -450 for the top, with the bottom at -750.
            o->SetPosition(o->m_x, -(page->m_nHeight / 2) - o->m_height / 2);
            if (bar)
                bar->UpdatePosition(o);
            break;
        default:
            break;
        }
    }
    // Saved state like any edit: an undo step and the modified flag.
    OnDocumentChanged();
    Redraw();
}

void CZelvaneView::OnUpdateSelectionOne(CCmdUI* ui)
{
    CCoverPage* page = CurrentPage();
    ui->Enable(page && page->m_selection.GetCount() > 0);
}

void CZelvaneView::OnUpdateSelectionTwo(CCmdUI* ui)
{
    CCoverPage* page = CurrentPage();
    ui->Enable(page && page->m_selection.GetCount() > 1);
}

// ---- backgrounds

void CZelvaneView::OnSetBackgroundImage()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page || page->m_selection.IsEmpty())
        return;
    // The update rule may be stale or the command posted: only an image becomes a background.
    CBaseObject* image = objectOf(page->m_selection.GetHead());
    if (!IsImage(image))
        return;
    EndGesture();
    // The bar must let go of the old background before it is replaced. When both are null the call
    // only clears a bar that is already empty.
    if (CObjPropertyBarLink* bar = PropertyBar(); bar && bar->GetObject() == page->m_pBackground)
        bar->SetObject(nullptr);
    page->SetBackgroundImage(image);
    // Stretches the image over the whole page, whatever its own proportions: it starts at the top
    // left corner, and the negative height reaches down from there.
    image->SetPosition(0, 0);
    image->SetSize(page->m_nWidth, -(long long)page->m_nHeight);
    DeselectAll();
    // The image left the objects and became the background: both go into one step.
    doc->CheckPointWithBackgrounds({ page });
    doc->SetModifiedFlag(TRUE);
    Redraw();
}

void CZelvaneView::OnUpdateSetBackgroundImage(CCmdUI* ui)
{
    CCoverPage* page = CurrentPage();
    // Tests the same thing as the command: the first selected object alone decides, whatever else
    // is selected.
    ui->Enable(page && !page->m_selection.IsEmpty() && IsImage(objectOf(page->m_selection.GetHead())));
}

void CZelvaneView::OnRemoveBackgroundImage()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    if (page->m_pBackground) {
        if (CObjPropertyBarLink* bar = PropertyBar(); bar && bar->GetObject() == page->m_pBackground)
            bar->SetObject(nullptr);
        page->SetBackgroundImage(nullptr);
        doc->CheckPoint(CUndoManager::kBackground, page, page->m_objects.IsEmpty());
        doc->SetModifiedFlag(TRUE);
    }
    Redraw();
}

void CZelvaneView::OnUpdateRemoveBackgroundImage(CCmdUI* ui)
{
    CCoverPage* page = CurrentPage();
    ui->Enable(page && page->m_pBackground);
}

void CZelvaneView::OnSetBackgroundColor()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    CColorDialog dialog(RGB(0, 0, 0), 0, this);
    if (dialog.DoModal() == IDOK) {
        page->m_crBackground = dialog.GetColor();
        // The snapshot is made after the new colour is stored, so the step is built from the
        // changed page. If none can be made, the colour still stays and the document is marked
        // modified.
        if (CUndoSnapshot* snapshot = doc->MakeSnapshot(CUndoManager::kDocument)) {
            doc->PushUndo(snapshot);
            doc->ClearList();
        }
        doc->SetModifiedFlag(TRUE);
    }
    Redraw();
}

// ---- grid, lock, select all

void CZelvaneView::OnShowGrid()
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // Unlike the edits, this makes no undo step and does not set the modified flag here.
    doc->m_bShowGrid = !doc->m_bShowGrid;
    Redraw();
}

void CZelvaneView::OnUpdateShowGrid(CCmdUI* ui)
{
    CZelvaneDoc* doc = GetDocument();
    ui->SetCheck(doc && doc->m_bShowGrid ? 1 : 0);
}

void CZelvaneView::OnLockUnlock()
{
    CCoverPage* page = CurrentPage();
    if (!page || page->m_selection.IsEmpty())
        return;
    for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_selection.GetNext(pos));
        // Each object flips on its own, so a mixed selection stays mixed: locked and unlocked
        // become unlocked and locked.
        object->m_bLocked = !object->m_bLocked;
    }
    OnDocumentChanged();
}

void CZelvaneView::OnUpdateLockUnlock(CCmdUI* ui)
{
    CCoverPage* page = CurrentPage();
    const INT_PTR count = page ? page->m_selection.GetCount() : 0;
    ui->Enable(count > 0);
    if (count == 1)
        ui->SetCheck(objectOf(page->m_selection.GetHead())->m_bLocked ? 1 : 0);
    else if (count > 1)
        ui->SetCheck(2);
}

void CZelvaneView::OnSelectAll()
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    // Every object of the page, however far off it lies; topmost first, as a band selects.
    page->m_selection.RemoveAll();
    // Going from the tail puts the topmost object at the selection's head, the one
    // OnSetBackgroundImage takes.
    for (POSITION pos = page->m_objects.GetTailPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_objects.GetPrev(pos));
        // Keeps position and size, not edges: the last two values are width and height.
        object->m_rcSaved = { object->m_x, object->m_y, object->m_width, object->m_height };
        object->m_bSelected = TRUE;
        page->m_selection.AddTail(object);
    }
    const INT_PTR count = page->m_selection.GetCount();
    // A single object is shown itself, an empty page shows its background if it has one, and
    // several objects show the "no object" page.
    ShowInBar(count == 1 ? objectOf(page->m_selection.GetHead())
            : count == 0 ? page->m_pBackground
                         : nullptr);
    Invalidate();
}

void CZelvaneView::OnEditDelete()
{
    DeleteSelected();
}

// ---- the dialogs

void CZelvaneView::OnImageBrowser()
{
    // The result is null when no browser could be made, so the next command tries again.
    m_pImageBrowser = ShowImageBrowser(m_pImageBrowser, this);
}

void CZelvaneView::OnEditTracks()
{
    if (RunTracksDialog(GetDocument(), this)) {
        OnDocumentChanged();
        Redraw();
    }
}

void CZelvaneView::OnChangeLabelStock()
{
    if (RunLabelStockDialog(GetDocument(), this))
        ApplyLabelStocks();
    Redraw();
}

void CZelvaneView::ApplyLabelStocks()
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->ReadLabelStock(doc->m_stockDisc, doc->m_stockDisc.m_strPath, CLabelDocument::kDiscKind);
    doc->ReadLabelStock(
        doc->m_stockFrontInside, doc->m_stockFrontInside.m_strPath, CLabelDocument::kFrontInsideKind);
    doc->ReadLabelStock(doc->m_stockBack, doc->m_stockBack.m_strPath, CLabelDocument::kBackKind);
    // Has to follow the three reads and come before the loop, which takes the pages' new sizes for
    // their backgrounds.
    doc->ApplyStockSizes();
    std::vector<CCoverPage*> withBackground;
    for (CCoverPage& page : doc->m_pages) {
        if (CBaseObject* background = page.m_pBackground) {
            // OnSetBackgroundImage stretches a background over its page; the same rule is applied
            // again for the new page size.
            background->SetSize(page.m_nWidth, -(long long)page.m_nHeight);
            withBackground.push_back(&page);
        }
    }
    // Stock paths are saved state: one step with the resized backgrounds.
    doc->CheckPointWithBackgrounds(withBackground);
    doc->SetModifiedFlag(TRUE);
    UpdateScrollSizes();
}

// ---- the context menu

void CZelvaneView::OnContextMenu(CWnd*, CPoint point)
{
    // (-1, -1) is what Windows sends when the menu is called from the keyboard. The menu then
    // opens 5 pixels inside the view, converted because TrackPopupMenu takes screen coordinates.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(5, 5);
        ClientToScreen(&point);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_VIEW_CONTEXT))
        return;
    // The popup belongs to `menu`, which therefore has to live until TrackPopupMenu returns.
    CMenu* popup = menu.GetSubMenu(0);
    CWnd* owner = this;
    // Climbs to the first window that is not a child, normally the frame. It receives the menu's
    // commands and, under MFC, routes them and runs the update rules.
    while (owner->GetStyle() & WS_CHILD)
        owner = owner->GetParent();
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
}

// ---- Help links

CString CZelvaneView::HelpLinkTarget(UINT id)
{
    CString folder;
    // The folder is joined to file names below without a separator, so it has to end in one.
    GetProgramFolderInto(folder);
    const char* key = id == ID_HELP_CONTENTS ? "help" : id == ID_HELP_TECH_SUPPORT ? "mailto" : "homepage";
    char value[256] = "";
    ::GetPrivateProfileString("support", key, "", value, sizeof value, folder + "zelvanesupport.ini");
    // A missing file or key yields an empty string, and a longer value is cut at 255 characters to
    // fit the buffer.
    CString target = value;
    // The help entry is relative to the program folder. An empty entry must stay empty: with the
    // folder in front it would pass the test in OnHelpLink and be opened as a target.
    if (id == ID_HELP_CONTENTS && !target.IsEmpty())
        target = folder + target;
    return target;
}

void CZelvaneView::OnHelpLink(UINT id)
{
    const CString target = HelpLinkTarget(id);
    if (target.IsEmpty()) {
        // An empty link would open nothing and say nothing.
        const char* what = id == ID_HELP_CONTENTS ? "help file"
            : id == ID_HELP_TECH_SUPPORT          ? "technical support address"
                                                  : "home page address";
        CString text;
        text.Format("No %s is given in \"zelvanesupport.ini\" beside the program.", what);
        AfxMessageBox(text, MB_ICONINFORMATION | MB_OK);
        return;
    }
    const UINT result = CHyperlinkStatic::OpenUrl(target, SW_SHOW);
    // Follows the convention of ShellExecute, where values up to 32 are error codes.
    if (result <= 32)
        CHyperlinkStatic::ReportOpenError((int)result);
}
