// The view's tools and gestures: selection by click, band and keys, creating objects, moving
// the selection, resizing by handles and by the corner-radius handle, nudging by keys.
#include "labelapp/view/PictureLinks.h"
#include "labelapp/view/PropertyBarLink.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/docview/ScrollView.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <algorithm>

namespace
{
// GetKeyState sets the top bit while the key is down, which makes the result negative. The right
// Shift key does not count.
bool leftShiftDown()
{
    return ::GetKeyState(VK_LSHIFT) < 0;
}

bool leftCtrlDown()
{
    return ::GetKeyState(VK_LCONTROL) < 0;
}

// The cast is unchecked, so the page's object and selection lists must hold nothing but
// CBaseObject.
CBaseObject* objectOf(CObject* o)
{
    return static_cast<CBaseObject*>(o);
}

// Moving and resizing add the whole drag distance to this saved rectangle instead of adding small
// steps to the current one, so rounding and grid snapping do not pile up during a drag.
void saveRect(CBaseObject* object)
{
    object->m_rcSaved = { object->m_x, object->m_y, object->m_width, object->m_height };
}

// x - x mod step, toward zero.
int snap(int value, int step)
{
    // With step 500, 1234 becomes 1000 and -1234 becomes -1000. A step of 0 means no grid and
    // leaves the value as it is.
    return step > 0 ? value - value % step : value;
}

// Takes the zoom out of a length or position: at zoom 2, 300 becomes 150.
int divZoom(int value)
{
    return TruncToInt(double(float(value) / g_fZoom));
}

// Pairs of description and pattern, parted by bars; the double bar ends the list. A new type needs
// both halves.
const char kImportFilter[]
    = "All files (*.*)|*.*|Jpeg files (*.jpeg;*.jpg)|*.jpg;*.jpeg|"
      "Gif files (*.gif)|*.gif;*.GIF|Bmp Files (*.bmp)|*.bmp;*.BMP\t\t\t\t\t\t\t\t\t\t\t\t"
      "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   |Png Files (*.png)|*.png|"
      "Mng files (*.mng;*.jng)|*.mng;*,jng|Tiff files (*.tiff;*.tif)|*.tif;*.tiff|"
      "Ico files (*.ico)|*.ico|Tga files (*.tga)|*.tga|Pcx files (*.pcx)|*.pcx|"
      "Wmf files (*.wmf)|*.wmf||";
} // namespace

// ---- selection

void CZelvaneView::SelectObject(CBaseObject* object)
{
    // Callers must make sure there is a current page, as it is used here without a check.
    CCoverPage* page = CurrentPage();
    saveRect(object);
    object->m_bSelected = TRUE;
    // An object that is selected again must not enter the list twice, or the count below would no
    // longer mean one object.
    if (!page->m_selection.Find(object))
        page->m_selection.AddTail(object);
    // The bar can describe one object; with several selected it is given null.
    ShowInBar(page->m_selection.GetCount() == 1 ? object : nullptr);
}

namespace
{
// The selection list from the flags, topmost first.
void rebuildSelection(CCoverPage* page)
{
    // The m_bSelected flags decide and the list follows them. An object that is flagged but not in
    // m_objects drops out of the list here.
    page->m_selection.RemoveAll();
    for (POSITION pos = page->m_objects.GetTailPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_objects.GetPrev(pos));
        if (object->m_bSelected)
            page->m_selection.AddTail(object);
    }
}
} // namespace

int CZelvaneView::SelectAt(CPoint pagePixel)
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return 0;
    const CPoint zoomed = PagePixelToZoomed(pagePixel);
    // With the left Shift key held the earlier selection stays and the hit is added to it.
    if (!leftShiftDown())
        DeselectAll();
    int hit = 0;
    // The walk starts at the tail, where the topmost object is, and stops at the first hit, so an
    // object covered by another is not picked.
    for (POSITION pos = page->m_objects.GetTailPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_objects.GetPrev(pos));
        if (object->HitTest(zoomed.x, zoomed.y)) {
            saveRect(object);
            object->m_bSelected = TRUE;
            ShowInBar(object);
            hit = 1;
            break;
        }
    }
    // Only flags were set above; the list must be brought in line before others read it.
    rebuildSelection(page);
    // A click on the empty page offers the background's properties, though the background does not
    // become selected.
    if (!hit && page->m_pBackground)
        ShowInBar(page->m_pBackground);
    return hit;
}

int CZelvaneView::SelectInRect(CRect pagePixels)
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return 0;
    // The band's corners go through the same conversion as a click, and then the zoom is divided
    // out, because IntersectsRect is given unzoomed values where HitTest takes zoomed ones.
    const CPoint a = PagePixelToZoomed(pagePixels.TopLeft());
    const CPoint b = PagePixelToZoomed(pagePixels.BottomRight());
    const RECT area { divZoom(a.x), divZoom(a.y), divZoom(b.x), divZoom(b.y) };
    if (!leftShiftDown())
        DeselectAll();
    // Counts the objects the band touches, not those kept by Shift. It decides what the bar shows:
    // the background for none, the object itself for one, nothing for several.
    int count = 0;
    for (POSITION pos = page->m_objects.GetTailPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_objects.GetPrev(pos));
        if (object->IntersectsRect(area)) {
            saveRect(object);
            object->m_bSelected = TRUE;
            ++count;
            ShowInBar(object);
        }
    }
    rebuildSelection(page);
    if (count == 0)
        ShowInBar(page->m_pBackground);
    else if (count > 1)
        ShowInBar(nullptr);
    return count;
}

void CZelvaneView::OnSelectNext()
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    // Looks for the object after the first selected one in list order. GetNext has already moved
    // pos on, so pos is that next object, or null at the tail. With A, B and C in the list, B
    // leads to C, and C leads back to A.
    CBaseObject* target = nullptr;
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;) {
        if (objectOf(page->m_objects.GetNext(pos))->m_bSelected) {
            target = pos ? objectOf(page->m_objects.GetAt(pos)) : nullptr;
            break;
        }
    }
    // Must come after the search, which reads the flags this clears.
    DeselectAll();
    // No selection, or the last object selected: start again at the head.
    if (!target && !page->m_objects.IsEmpty())
        target = objectOf(page->m_objects.GetHead());
    if (target)
        SelectObject(target);
    Invalidate();
}

void CZelvaneView::DeleteSelected()
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    // The gesture and the property bar may hold pointers to these objects, so both let go before
    // anything is deleted.
    EndGesture();
    ForgetShownObjects(page->m_selection);
    for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_selection.GetNext(pos));
        // An object is deleted only if the page's list holds it. It leaves that list first, so the
        // list never keeps a pointer to a deleted object.
        if (POSITION at = page->m_objects.Find(object)) {
            page->m_objects.RemoveAt(at);
            delete object;
        }
    }
    // The selection still holds the deleted pointers until here; it must be empty before the bar,
    // the change record and the redraw below run.
    page->m_selection.RemoveAll();
    ShowInBar(nullptr);
    OnDocumentChanged();
    Redraw();
}

// ---- creating objects

void CZelvaneView::CreateObjectFromRect(int tool, CRect surfacePixels)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc || tool == toolSelect)
        return;
    // The rectangle passes through three steps: surface to page pixels by the margins, then the
    // zoom divided out, then the back buffer's mapping into the document's units. The order
    // matters, since the margins are not zoomed.
    surfacePixels = m_geometry.SurfaceToPagePixels(surfacePixels);
    RECT box { divZoom(surfacePixels.left), divZoom(surfacePixels.top), divZoom(surfacePixels.right),
        divZoom(surfacePixels.bottom) };
    m_backBuffer.DPtoLP(&box);

    if (tool == toolImage) {
        CFileDialog dialog(TRUE, "*.*", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kImportFilter, this);
        dialog.m_ofn.lpstrTitle = "Import Image Files";
        if (dialog.DoModal() != IDOK)
            return; // nothing changed: no step, not modified
        // A file that fails to import ends with a message and leaves document and selection
        // untouched. A message can also come with a picture that did load; it is then shown after
        // the picture is in place.
        const CString path = dialog.GetPathName();
        CString message;
        CBaseObject* picture = ImportPictureFile(path, box, &message);
        if (!picture) {
            CString text;
            text.Format("Can not open file %s", (LPCTSTR)path);
            AfxMessageBox(WithLoadMessage(text, message), MB_OK);
            return;
        }
        // Placed with a click, a picture takes its own size, fitted to the page; a dragged box
        // keeps the box's shape.
        if (CCoverPage* page = CurrentPage(); page && (box.left == box.right || box.top == box.bottom))
            FitPictureToPage(picture, *page);
        doc->AddObject(picture);
        DeselectAll();
        SelectObject(picture);
        OnDocumentChanged();
        if (!message.IsEmpty()) {
            Redraw(); // the picture shows behind the notice
            AfxMessageBox(WithLoadMessage(path, message), MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    // The offset from toolRectangle is the shape's kind: rectangle 0, round rectangle 1, ellipse
    // 2, diamond 3. A tool without a branch here, such as toolCirText, leaves object null and adds
    // nothing.
    CBaseObject* object = nullptr;
    if (tool >= toolRectangle && tool <= toolDiamond)
        object = new CShape(box, tool - toolRectangle, RGB(0xC0, 0xC0, 0xC0), RGB(0, 0, 0));
    else if (tool == toolText)
        object = new CText(box, RGB(0, 0, 0), "your text here");
    if (object)
        AddAndSelect(object);
}

void CZelvaneView::AddAndSelect(CBaseObject* object)
{
    // The document must exist; the caller has checked it. The change is recorded last, when the
    // object is already in the document and selected.
    GetDocument()->AddObject(object);
    DeselectAll();
    SelectObject(object);
    OnDocumentChanged();
}

void CZelvaneView::OnToolCircularText()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    m_gesture.SetTool(toolCirText);
    // Circular text is placed at once, without a drag, in the middle of the page. Y runs upward
    // from 0 at the page's top, so a page of 12000 by 8000 has its centre at (6000, -4000).
    auto* text = new CCirText(CPoint(page->m_nWidth / 2, -(page->m_nHeight / 2)), 5000.0, 0.0, RGB(0, 0, 0),
        "your text here", TRUE, FALSE);
    doc->AddObject(text);
    DeselectAll();
    // Back to selecting, so that the next press picks an object instead of starting a band.
    m_gesture.SetTool(toolSelect);
    RenderPage();
    SelectObject(text);
    Invalidate();
    OnDocumentChanged();
}

void CZelvaneView::OnTool(UINT id)
{
    // The position in this table is the tool's number, so the order must match the Tool enum and
    // the table in OnUpdateTool. An id that is not listed leaves the tool unchanged.
    static const UINT ids[] = { ID_TOOL_SELECT, ID_TOOL_RECTANGLE, ID_TOOL_ROUNDRECT, ID_TOOL_ELLIPSE,
        ID_TOOL_DIAMOND, ID_TOOL_TEXT, ID_TOOL_CIRCULAR_TEXT, ID_TOOL_IMAGE };
    for (int tool = 0; tool < 8; ++tool)
        if (ids[tool] == id)
            m_gesture.SetTool(tool);
}

void CZelvaneView::OnUpdateTool(CCmdUI* ui)
{
    static const UINT ids[] = { ID_TOOL_SELECT, ID_TOOL_RECTANGLE, ID_TOOL_ROUNDRECT, ID_TOOL_ELLIPSE,
        ID_TOOL_DIAMOND, ID_TOOL_TEXT, ID_TOOL_CIRCULAR_TEXT, ID_TOOL_IMAGE };
    // This command acts at once and leaves the select tool in hand, so it has no lasting state to
    // check.
    if (ui->m_nID == ID_TOOL_CIRCULAR_TEXT)
        return;
    const int tool = m_gesture.CurrentTool();
    ui->SetCheck(tool >= 0 && tool < 8 && ids[tool] == ui->m_nID);
}

// ---- the mouse

bool CZelvaneView::OnPage(const CBaseObject* object) const
{
    // Tells whether a remembered object still belongs to the current page. The list is searched by
    // address, and the cast is needed because Find takes a non-const pointer.
    CCoverPage* page = CurrentPage();
    return object && page && page->m_objects.Find(const_cast<CBaseObject*>(object));
}

void CZelvaneView::OnLButtonDown(UINT flags, CPoint point)
{
    // With the capture, moves and the release still arrive when the pointer leaves the window.
    SetCapture();
    // The anchor is kept in surface pixels, so scrolling during the drag does not shift it.
    m_gesture.Press(ClientToSurface(point), point);
    // A drawing tool just opens a band here; the object is made when the button comes up.
    if (m_gesture.CurrentTool() != toolSelect) {
        m_gesture.StartBand();
        return;
    }
    // If the last hover found a handle or a selected object, its mode stands and the selection is
    // kept, which lets several objects be dragged together. Otherwise the press selects: a hit can
    // be moved straight away, a miss starts a band.
    if (m_gesture.DragMode() == dragIdle) {
        if (SelectAt(SurfaceToPagePixel(m_gesture.Anchor()))) {
            m_gesture.StartMove();
            ::SetCursor(CursorOf(131));
        } else {
            m_gesture.StartBand();
        }
    }
    Invalidate();
    CScrollView::OnLButtonDown(flags, point);
}

void CZelvaneView::OnMouseMove(UINT flags, CPoint point)
{
    // Windows also sends mouse moves when the pointer has not moved; these must not mark the
    // document as modified.
    if (!m_gesture.MoveTo(point))
        return;
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    const CPoint pagePixel = SurfaceToPagePixel(ClientToSurface(point));
    const CPoint now = PagePixelToZoomed(pagePixel);
    // Anchor and pointer go through the same conversion, so their difference is the whole distance
    // since the press.
    const CPoint start = PagePixelToZoomed(SurfaceToPagePixel(m_gesture.Anchor()));
    const int deltaX = now.x - start.x, deltaY = now.y - start.y;
    // Objects snap only while the grid is shown; 0 turns snapping off.
    const int grid = doc->m_bShowGrid ? doc->m_nGridStep : 0;

    // The band merely needs repainting; what it selects or creates is settled on release.
    if (m_gesture.RubberBand()) {
        Invalidate();
        return;
    }
    if (m_gesture.Moving()) {
        doc->SetModifiedFlag(TRUE);
        for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
            CBaseObject* object = objectOf(page->m_selection.GetNext(pos));
            if (object->m_bLocked)
                continue;
            // With a saved x of 1000, a distance of 300 at zoom 2 gives 1150; a grid of 500 then
            // makes it 1000.
            int x = TruncToInt(object->m_rcSaved.x + double(float(deltaX) / g_fZoom));
            int y = TruncToInt(object->m_rcSaved.y + double(float(deltaY) / g_fZoom));
            if (grid) {
                x = snap(LimitCoordinate(x), grid);
                y = snap(LimitCoordinate(y), grid);
            }
            object->SetPosition(x, y);
            if (CObjPropertyBarLink* bar = PropertyBar())
                bar->UpdatePosition(object);
        }
        Invalidate();
        return;
    }
    // The dragged object may have left the page since the hover, so it is looked up before it is
    // used.
    if (m_gesture.Resizing() && OnPage(m_gesture.DragObject())) {
        ResizeDragObject(divZoom(deltaX), divZoom(deltaY), pagePixel, grid);
        if (CObjPropertyBarLink* bar = PropertyBar())
            bar->UpdatePosition(m_gesture.DragObject());
        Invalidate();
        return;
    }
    // A hover: what a press here would do.
    m_gesture.Idle();
    // Only selected objects react to a hover. A handle ends the search, while a hit on an object's
    // body does not, so a handle of a later object still wins over moving.
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;) {
        CBaseObject* object = objectOf(page->m_objects.GetNext(pos));
        if (!object->m_bSelected)
            continue;
        const int handle = object->HitTestHandle(pagePixel);
        if (handle >= 0) {
            m_gesture.Hover(handle, object);
            break;
        }
        if (object->HitTest(now.x, now.y) && m_gesture.CurrentTool() == toolSelect) {
            m_gesture.StartMove();
            ::SetCursor(CursorOf(131));
        }
    }
    CScrollView::OnMouseMove(flags, point);
}

void CZelvaneView::ResizeDragObject(int dx, int dy, CPoint pagePixel, int grid)
{
    CBaseObject* o = m_gesture.DragObject();
    // Heights are negative, because y grows upward and m_y is the top edge. Handles run clockwise
    // from the top left: 0 to 2 along the top, 3 right, 4 to 6 along the bottom from the right, 7
    // left.
    const int sx = o->m_rcSaved.x, sy = o->m_rcSaved.y, sw = o->m_rcSaved.width, sh = o->m_rcSaved.height;
    const int mode = m_gesture.DragMode();
    // Note the order of the arguments: dy comes before dx.
    if (KeepsAspect(o)) {
        ResizeImageKeepAspect(o, dy, dx);
        return;
    }
    if (mode == dragCorner) {
        auto* shape = dynamic_cast<CShape*>(o);
        if (!shape)
            return;
        POINT p { divZoom(pagePixel.x), divZoom(pagePixel.y) };
        m_backBuffer.DPtoLP(&p);
        const int right = o->Right(), top = o->m_y;
        const int centreX = o->m_x + o->m_width / 2, centreY = o->m_y + o->m_height / 2;
        // The corner stays between the object's centre and one unit inside its edge. With x 1000
        // and width 4000, a pointer at 4200 gives a corner width of 800, and one at 2000 is held
        // at 3000 and gives 2000. The std::min keeps the lower bound from passing the upper one on
        // tiny objects, which std::clamp requires.
        p.x = std::clamp<int>(p.x, std::min(centreX, right - 1), right - 1);
        p.y = std::clamp<int>(p.y, std::min(centreY, top - 1), top - 1);
        shape->m_nCornerWidth = right - p.x;
        // Negative, like the object's own height.
        shape->m_nCornerHeight = p.y - top;
        return;
    }
    auto in = [mode](std::initializer_list<int> modes) {
        return std::find(modes.begin(), modes.end(), mode) != modes.end();
    };
    // Starts from the current rectangle, so a side dragged past its opposite fails the test below
    // and keeps its last good size. The sums use long long so that they cannot overflow an int.
    long long x = o->m_x, y = o->m_y, width = o->m_width, height = o->m_height;
    // The top edge moves and the bottom stays: y -1000 and height -3000 with dy -500 become -1500
    // and -2500, with the bottom at -4000 both times.
    if (in({ 0, 1, 2 }) && (long long)sh - dy < -1) {
        y = (long long)sy + dy;
        height = (long long)sh - dy;
    }
    // Likewise the left edge moves and the right one stays. Corner handles appear in two of these
    // lists and so change both directions.
    if (in({ 7, 0, 6 }) && (long long)sw - dx > 1) {
        x = (long long)sx + dx;
        width = (long long)sw - dx;
    }
    if (in({ 5, 6, 4 }) && (long long)sh + dy < -1)
        height = (long long)sh + dy;
    if (in({ 3, 2, 4 }) && (long long)sw + dx > 1)
        width = (long long)sw + dx;
    o->SetPosition(x, y);
    o->SetSize(width, height);
    // Snapping works on the values the object now holds, size and position each rounded toward
    // zero.
    if (grid) {
        o->SetSize(snap(o->m_width, grid), snap(o->m_height, grid));
        o->SetPosition(snap(o->m_x, grid), snap(o->m_y, grid));
    }
}

int CZelvaneView::ResizeImageKeepAspect(CBaseObject* o, int dy, int dx)
{
    // Returns 0 without touching an object that does not keep its proportions, and 1 otherwise,
    // even if the size stayed the same.
    if (!KeepsAspect(o))
        return 0;
    const long long sx = o->m_rcSaved.x, sy = o->m_rcSaved.y, sw = o->m_rcSaved.width,
                    sh = o->m_rcSaved.height;
    // The dragged side moves as the handle does; the other side follows in the picture's
    // proportions.
    auto widthFor
        = [&](long long height) { return (long long)KeepRatio(LimitCoordinate(height), int(sh), int(sw)); };
    auto heightFor
        = [&](long long width) { return (long long)KeepRatio(LimitCoordinate(width), int(sw), int(sh)); };
    switch (m_gesture.DragMode()) {
    case 0:
    case 1:
        // The height leads, and the right and bottom edges stay. A picture of 4000 by -3000 at x
        // 1000, dragged up by 600, becomes 4800 by -3600 and moves to x 200, so its right edge
        // remains at 5000. If either side would get too small, nothing changes.
        if (const long long h = sh - dy, w = widthFor(h); h < -1 && w > 1) {
            o->SetPosition(sx - (w - sw), sy + dy);
            o->SetSize(w, h);
        }
        break;
    case 7:
    case 6:
        // The width leads; the right and top edges stay, and the picture grows or shrinks at the
        // bottom.
        if (const long long w = sw - dx, h = heightFor(w); w > 1 && h < -1) {
            o->SetPosition(sx + dx, sy);
            o->SetSize(w, h);
        }
        break;
    case 3:
    case 4:
        // The width leads and the top left corner stays, so no new position is needed.
        if (const long long w = sw + dx, h = heightFor(w); w > 1 && h < -1)
            o->SetSize(w, h);
        break;
    case 5:
        // The same corner stays, but here the height leads.
        if (const long long h = sh + dy, w = widthFor(h); h < -1 && w > 1)
            o->SetSize(w, h);
        break;
    case 2:
        // The height leads; the left and bottom edges stay.
        if (const long long h = sh - dy, w = widthFor(h); h < -1 && w > 1) {
            o->SetPosition(sx, sy + dy);
            o->SetSize(w, h);
        }
        break;
    default:
        break;
    }
    if (CObjPropertyBarLink* bar = PropertyBar())
        bar->UpdatePosition(o);
    return 1;
}

void CZelvaneView::OnLButtonUp(UINT flags, CPoint point)
{
    // Read first, because Release clears it and ReleaseCapture sends WM_CAPTURECHANGED before it
    // returns.
    const bool wasDown = m_gesture.ButtonDown();
    if (GetCapture() == this)
        ReleaseCapture();
    m_gesture.Release();
    if (!wasDown)
        return; // the gesture was ended before the release
    const CPoint at = ClientToSurface(point);
    // Press and release on the same surface pixel are a click. Of the drawing tools only the image
    // tool creates something from it, using an empty box; the others stay in hand.
    if (at == m_gesture.Anchor()) {
        if (m_gesture.CurrentTool() == toolImage) {
            CreateObjectFromRect(toolImage, CRect(at, at));
            m_gesture.SetTool(toolSelect);
        }
        // A press on an already selected object did not select anew, so a plain click on one of
        // several narrows the selection here.
        if (SelectAt(SurfaceToPagePixel(at)))
            ::SetCursor(CursorOf(131));
    } else {
        // The drag may have gone up or to the left; the rectangle needs its corners in order.
        CRect rect(m_gesture.Anchor(), at);
        rect.NormalizeRect();
        if (m_gesture.CurrentTool() != toolSelect) {
            CreateObjectFromRect(m_gesture.CurrentTool(), rect);
            m_gesture.SetTool(toolSelect);
        } else if (m_gesture.DragMode() == dragIdle) {
            // No object changed, so nothing is recorded, and the mode is already idle.
            SelectInRect(m_geometry.SurfaceToPagePixels(rect));
            Invalidate();
            return;
        } else {
            // A finished move or resize is recorded once here, not at each mouse move.
            OnDocumentChanged();
        }
    }
    // Forgets the dragged object; the next hover sets the mode afresh.
    m_gesture.Idle();
    Redraw();
    CScrollView::OnLButtonUp(flags, point);
}

void CZelvaneView::OnRButtonDown(UINT flags, CPoint point)
{
    // The right button puts a drawing tool down.
    m_gesture.SetTool(toolSelect);
    CScrollView::OnRButtonDown(flags, point);
}

HCURSOR CZelvaneView::CursorOf(int id)
{
    // The shapes the cursor ids stand for, from the system's set.
    switch (id) {
    case 131:
        // Cursors loaded with a null instance are shared system ones and must not be destroyed.
        return ::LoadCursor(nullptr, IDC_SIZEALL);
    case 132:
        return ::LoadCursor(nullptr, IDC_SIZEWE);
    case 133:
        return ::LoadCursor(nullptr, IDC_SIZENS);
    case 134:
        return ::LoadCursor(nullptr, IDC_SIZENESW);
    case 135:
        return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case 204:
        return ::LoadCursor(nullptr, IDC_HAND);
    default:
        // Ids without a case, such as those of the drawing tools, get the cross.
        return ::LoadCursor(nullptr, IDC_CROSS);
    }
}

BOOL CZelvaneView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT) {
        // Returning TRUE keeps Windows from putting the class cursor back; an id of 0 leaves the
        // choice to the base class.
        if (const int id = m_gesture.CursorId()) {
            ::SetCursor(CursorOf(id));
            return TRUE;
        }
    }
    return CScrollView::OnSetCursor(wnd, hitTest, message);
}

// ---- the keys

void CZelvaneView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    if (key == VK_TAB) {
        OnSelectNext();
        return;
    }
    if (key == VK_DELETE) {
        DeleteSelected();
        return;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        // The left Ctrl key gives a fixed step of 500 units; otherwise the step is the length of
        // one pixel.
        const int step = leftCtrlDown() ? 500 : PixelsToUnits(1);
        for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
            CBaseObject* object = objectOf(page->m_selection.GetNext(pos));
            if (object == page->m_pBackground)
                continue;
            // A locked object stays where it is, yet the bar is still refreshed. Up adds to y,
            // since y grows upward.
            if (!object->m_bLocked) {
                const long long x = object->m_x, y = object->m_y;
                if (key == VK_LEFT)
                    object->SetPosition(x - step, y);
                else if (key == VK_RIGHT)
                    object->SetPosition(x + step, y);
                else if (key == VK_UP)
                    object->SetPosition(x, y + step);
                else
                    object->SetPosition(x, y - step);
            }
            if (CObjPropertyBarLink* bar = PropertyBar())
                bar->UpdatePosition(object);
        }
        // The change is not recorded here but in OnKeyUp, so a held key that repeats makes one
        // change.
        Redraw();
        return;
    }
    // While something is selected, other keys stop here and do not reach the scroll view.
    if (!page->m_selection.IsEmpty())
        return;
    CScrollView::OnKeyDown(key, repeat, flags);
}

void CZelvaneView::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    CCoverPage* page = CurrentPage();
    if (page && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
        for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
            // One object besides the background is enough, and the break keeps it to a single
            // record for the whole selection.
            if (page->m_selection.GetNext(pos) != page->m_pBackground) {
                OnDocumentChanged();
                break;
            }
        }
    }
    CScrollView::OnKeyUp(key, repeat, flags);
}
