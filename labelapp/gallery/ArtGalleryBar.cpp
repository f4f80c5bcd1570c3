/*
 * Builds a docking bar with three thumbnail lists behind tabs and turns what the user does in them
 * into changes of the active view's document. OnCreate makes the controls, fills the lists and
 * last registers the bar as the layout list link, through which others can switch or reload the
 * layouts. Tab numbers and indexes in m_pages are the same, and ShowPage relies on it. Layouts and
 * backgrounds are applied straight from the selected item, while a stamp drag runs from
 * OnStampBeginDrag over mouse capture to OnStampDrop. Commands look up the view when they run, and
 * nothing happens when there is none.
 */
#include "labelapp/gallery/ArtGalleryBar.h"

#include "labelapp/gallery/Stamp.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/bars/ControlBar.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "resources/zelvane/resource.h"

IMPLEMENT_DYNAMIC(CArtGalleryBar, CSizingControlBar)

BEGIN_MESSAGE_MAP(CArtGalleryBar, CSizingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_NOTIFY(TCN_SELCHANGE, CArtGalleryBar::kTabsId, OnTabSelChange)
ON_NOTIFY(NM_DBLCLK, CArtGalleryBar::kLayoutsId, OnLayoutDoubleClick)
ON_NOTIFY(LVN_ITEMACTIVATE, CArtGalleryBar::kBackgroundsId, OnBackgroundActivate)
ON_NOTIFY(LVN_BEGINDRAG, CArtGalleryBar::kStampsId, OnStampBeginDrag)
ON_WM_MOUSEMOVE()
MFC_ENTRY(WM_LBUTTONUP, 0, 0, 0, th_mouse, OnStampDrop)
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(ID_INSERT_LAYOUT, ID_DELETE_LAYOUT, OnLayoutCommand)
END_MESSAGE_MAP()

CString LayoutFileOfThumbnail(const CString& thumbnail)
{
    const int n = thumbnail.GetLength();
    if (n < 4 || thumbnail.Right(4).CompareNoCase(".jpg") != 0)
        return CString();
    // For "disc.JPG" n is 8, so the first 4 characters stay and the result is "disc.lay"; the
    // folder part is kept too.
    return thumbnail.Left(n - 4) + ".lay";
}

CString UserGalleryFolder(const char* name)
{
    // The name is appended with no separator, so the configuration folder has to end with one
    // already.
    return CString((platform::ConfigFolder() + name + "/").c_str());
}

CArtGalleryBar::CArtGalleryBar() = default;

CArtGalleryBar::~CArtGalleryBar()
{
    // Takes back the registration made at the end of OnCreate, so that the link does not go on
    // pointing to a destroyed bar.
    ClearLayoutListLink(this);
}

int CArtGalleryBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CSizingControlBar::OnCreate(cs) == -1)
        return -1;
    // The controls are created with empty rectangles; OnSize gives them their places.
    m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, kTabsId);
    // The size is in tenths of a point, so 90 is 9 points. The font is a member because the tab
    // control uses it without owning it.
    if (!m_font.CreatePointFont(90, "Arial"))
        return -1;
    m_tabs.SetFont(&m_font);

    const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | LVS_AUTOARRANGE | LVS_ICON;
    m_listBackgrounds.CreateEx(
        WS_EX_STATICEDGE, WC_LISTVIEW, nullptr, listStyle, CRect(0, 0, 0, 0), this, kBackgroundsId);
    m_listStamps.CreateEx(
        WS_EX_STATICEDGE, WC_LISTVIEW, nullptr, listStyle, CRect(0, 0, 0, 0), this, kStampsId);
    // Only this list allows a single selection, as a layout is applied or deleted one at a time;
    // several stamps can be dragged together.
    m_listLayouts.CreateEx(WS_EX_STATICEDGE, WC_LISTVIEW, nullptr, listStyle | LVS_SINGLESEL,
        CRect(0, 0, 0, 0), this, kLayoutsId);

    m_tabImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    CBitmap icons;
    // Magenta pixels become transparent. The image list keeps its own copy, so the local bitmap
    // may go at the end of the function.
    if (icons.LoadBitmap(IDB_GALLERY_TABS))
        m_tabImages.Add(&icons, RGB(255, 0, 255));
    m_tabs.SetImageList(&m_tabImages);

    // The order fixes both the tab's position and the index in m_pages; the last argument is the
    // icon's place in the bitmap.
    AddPage(&m_listLayouts, "Layouts", 0);
    AddPage(&m_listStamps, "Stamps", 1);
    AddPage(&m_listBackgrounds, "Backgrounds", 2);
    m_nCurPage = 0;
    ShowPage(0);

    // Shipped material beside the program, the user's own after it; the user's folders are
    // made here so the user has a place to put pictures.
    m_listLayouts.SetThumbnailSize(120, 120);
    m_listLayouts.LoadFolder(
        GetLayoutFolder(CLabelDocument::discPage), UserLayoutFolder(CLabelDocument::discPage));
    const CString programFolder(platform::ProgramFolder().c_str());
    const CString userBackgrounds = UserGalleryFolder("Backgrounds");
    CreateDirectoryPath(userBackgrounds);
    m_listBackgrounds.LoadFolder(programFolder + "Backgrounds", userBackgrounds);
    const CString userStamps = UserGalleryFolder("logo");
    CreateDirectoryPath(userStamps);
    m_listStamps.SetThumbnailSize(64, 64);
    m_listStamps.LoadFolder(programFolder + "logo", userStamps);

    // May be null when the resource cannot be loaded; OnMouseMove then leaves the cursor as it is.
    m_hDragCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_STAMP_DRAG));
    for (CListCtrl* list :
        { static_cast<CListCtrl*>(&m_listBackgrounds), static_cast<CListCtrl*>(&m_listLayouts) })
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE);
    // Done last, when the layouts list exists and is filled, because the link's calls load folders
    // into it.
    SetLayoutListLink(this);
    return 0;
}

void CArtGalleryBar::AddPage(CWnd* page, const char* text, int image)
{
    // The count before the insertion is the new tab's index, and the page is stored under the same
    // number.
    const int index = m_tabs.GetItemCount();
    m_tabs.InsertItem(index, text, image);
    m_pages.SetAtGrow(index, page);
    page->SetParent(this);
    page->ShowWindow(SW_HIDE);
}

void CArtGalleryBar::ShowPage(int index)
{
    // The old page is hidden first, so asking for the page already shown hides it and shows it
    // again.
    if (m_nCurPage >= 0 && m_nCurPage < m_pages.GetSize())
        static_cast<CWnd*>(m_pages[m_nCurPage])->ShowWindow(SW_HIDE);
    if (index < 0 || index >= m_pages.GetSize())
        return;
    auto* page = static_cast<CWnd*>(m_pages[index]);
    page->ShowWindow(SW_SHOW);
    page->SetFocus();
    m_nCurPage = index;
}

CRect CArtGalleryBar::PageArea() const
{
    CRect area;
    GetClientRect(&area);
    // The title strip takes room only while the bar is docked; a floating bar has the frame's
    // caption instead.
    if (m_bHasGripper && !IsFloating())
        area.top += gripperHeight + 2;
    const CRect edge = sizingEdge();
    if (!edge.IsRectEmpty()) {
        // The resizing edge lies on the side facing the frame's middle: a bar docked at the left
        // has it at its right, so the area ends where the edge begins.
        switch (m_dwDockedSide) {
        case CBRS_ALIGN_LEFT:
            area.right = edge.left;
            break;
        case CBRS_ALIGN_RIGHT:
            area.left = edge.right;
            break;
        case CBRS_ALIGN_TOP:
            area.bottom = edge.top;
            break;
        default:
            // An edge at the top must not undo the room already left for the title strip, so the
            // lower of the two limits counts.
            area.top = std::max(area.top, edge.bottom);
            break;
        }
    }
    // A bar smaller than its strip and edge would give a negative size; it becomes empty instead.
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);
    return area;
}

void CArtGalleryBar::OnSize(UINT type, int cx, int cy)
{
    CSizingControlBar::OnSize(type, cx, cy);
    // The base class can be sized before OnCreate has made the tabs.
    if (!m_tabs.GetSafeHwnd())
        return;
    // The pages overlap the strip's lowest 2 pixels.
    const CRect area = PageArea();
    m_tabs.MoveWindow(area.left, area.top, area.Width(), kTabHeight);
    for (int i = 0; i < m_pages.GetSize(); ++i)
        static_cast<CWnd*>(m_pages[i])
            ->MoveWindow(area.left, area.top + kPageTop, area.Width(), std::max(0, area.Height() - kPageTop));
}

void CArtGalleryBar::OnTabSelChange(NMHDR*, LRESULT* result)
{
    ShowPage(m_tabs.GetCurSel());
    *result = 0;
}

void CArtGalleryBar::StopLoading()
{
    for (CThumbnailListCtrl* list : { &m_listLayouts, &m_listStamps, &m_listBackgrounds })
        if (list->GetSafeHwnd())
            list->StopLoading();
}

void CArtGalleryBar::ShowPageLayouts(int page)
{
    if (m_listLayouts.GetSafeHwnd())
        m_listLayouts.LoadFolder(GetLayoutFolder(page), UserLayoutFolder(page));
}

void CArtGalleryBar::ReloadLayouts()
{
    if (m_listLayouts.GetSafeHwnd())
        m_listLayouts.Reload();
}

CZelvaneView* CArtGalleryBar::ActiveView() const
{
    // A docked bar asks the frame it is docked in, otherwise the main window; a window that is no
    // frame gives null, and so no view.
    auto* frame = dynamic_cast<CFrameWnd*>(m_pDockSite ? m_pDockSite : AfxGetMainWnd());
    return frame ? dynamic_cast<CZelvaneView*>(frame->GetActiveView()) : nullptr;
}

int CArtGalleryBar::FirstSelected(const CListCtrl& list)
{
    POSITION pos = list.GetFirstSelectedItemPosition();
    return pos ? list.GetNextSelectedItem(pos) : -1;
}

void CArtGalleryBar::ApplyLayoutItem(int item)
{
    const CString layout = LayoutFileOfThumbnail(m_listLayouts.GetItemPath(item));
    CZelvaneView* view = ActiveView();
    if (!layout.IsEmpty() && view)
        view->ApplyLayoutFile(layout);
}

void CArtGalleryBar::OnLayoutDoubleClick(NMHDR* nm, LRESULT* result)
{
    // The item is -1 when the double click hit the empty space between thumbnails.
    const int item = reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem;
    if (item != -1)
        ApplyLayoutItem(item);
    *result = 0;
}

void CArtGalleryBar::OnInsertLayout()
{
    const int item = FirstSelected(m_listLayouts);
    if (item >= 0)
        ApplyLayoutItem(item);
}

void CArtGalleryBar::OnDeleteLayout()
{
    if (MessageBox("Delete selected layout?", "Warn", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const int item = FirstSelected(m_listLayouts);
    if (item >= 0) {
        // Only the pair of a layout the user made: the thumbnail and the layout file beside it.
        const CString thumbnail = m_listLayouts.GetItemPath(item);
        const CString layout = LayoutFileOfThumbnail(thumbnail);
        // The user's folder is the second one handed to LoadFolder, so shipped layouts, which come
        // from the first, do not match the prefix test. An empty folder is ruled out because every
        // path begins with an empty string.
        const CString& userFolder = m_listLayouts.m_secondFolder;
        if (!layout.IsEmpty() && !userFolder.IsEmpty()
            && thumbnail.Left(userFolder.GetLength()) == userFolder) {
            ::DeleteFile(layout);
            ::DeleteFile(thumbnail);
        }
    }
    m_listLayouts.Reload();
}

void CArtGalleryBar::OnLayoutCommand(UINT id)
{
    if (id == ID_INSERT_LAYOUT)
        OnInsertLayout();
    else if (id == ID_DELETE_LAYOUT)
        OnDeleteLayout();
}

void CArtGalleryBar::OnBackgroundActivate(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int item = FirstSelected(m_listBackgrounds);
    CZelvaneView* view = ActiveView();
    if (item < 0 || !view || !view->GetDocument())
        return;
    view->SetBackgroundImageFile(m_listBackgrounds.GetItemPath(item));
    view->GetDocument()->CheckPointForProperty();
}

void CArtGalleryBar::OnContextMenu(CWnd* wnd, CPoint point)
{
    // Only the layouts list has a menu, and only when there is a selected layout for its commands
    // to act on.
    if (!wnd || wnd->GetSafeHwnd() != m_listLayouts.GetSafeHwnd() || FirstSelected(m_listLayouts) < 0)
        return;
    // Windows sends -1, -1 when the menu was asked for with the keyboard.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: near the bar's top-left corner.
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(5, 5);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_LAYOUT_MENU))
        return;
    // The popup belongs to the loaded menu and goes with it; the choice comes back to this window
    // as a command and reaches OnLayoutCommand.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CArtGalleryBar::OnStampBeginDrag(NMHDR*, LRESULT* result)
{
    m_bDragging = TRUE;
    // With the capture the bar gets the mouse messages even over the page, and so sees the button
    // come up there.
    SetCapture();
    *result = 0;
}

void CArtGalleryBar::OnMouseMove(UINT flags, CPoint point)
{
    // Set at each move, since Windows sends no WM_SETCURSOR while the mouse is captured.
    if (m_bDragging && m_hDragCursor)
        ::SetCursor(m_hDragCursor);
    CSizingControlBar::OnMouseMove(flags, point);
}

void CArtGalleryBar::OnStampDrop(UINT flags, CPoint point)
{
    // Ordinary clicks on the bar end here too; without a drag they only go on to the base class.
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
        // The point is relative to the bar and lies outside it, possibly negative, when the stamp
        // is dropped on the page.
        CPoint screen = point;
        ClientToScreen(&screen);
        CZelvaneView* view = ActiveView();
        // The window under the mouse must be the view itself; a drop on another window, or on one
        // covering the view, is ignored.
        if (view && CWnd::WindowFromPoint(screen) == view) {
            // Every selected stamp is dropped at the same point. GetNextSelectedItem moves the
            // position on, so the loop has no step of its own.
            for (POSITION pos = m_listStamps.GetFirstSelectedItemPosition(); pos;)
                DropStamp(*view, m_listStamps.GetItemPath(m_listStamps.GetNextSelectedItem(pos)), screen);
        }
    }
    CSizingControlBar::OnLButtonUp(flags, point);
}

void CArtGalleryBar::DropStamp(CZelvaneView& view, const CString& path, CPoint screen)
{
    CZelvaneDoc* doc = view.GetDocument();
    if (!doc || !doc->m_pCurPage)
        return;
    // The work surface's point, so a scrolled page takes the stamp where it was dropped.
    CPoint client = screen;
    view.ScreenToClient(&client);
    const CPoint at = StampDropPoint(view.BackBuffer(), view.ClientToSurface(client), g_fZoom,
        view.Geometry().MarginX(), view.Geometry().MarginY());
    // Nothing is inserted when no stamp could be made from the file; the remaining files of the
    // drop are still tried.
    if (CBaseObject* stamp = MakeStamp(path, at, *doc->m_pCurPage))
        view.InsertObject(stamp);
}
