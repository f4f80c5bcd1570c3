/*
 * Builds the main window around one tabbed view and keeps its bars, status panes and Help menu up
 * to date. The order in OnCreate matters: the base call makes the client area through
 * OnCreateClient, the bars are created and docked, then the sizes and layout saved by OnClose are
 * loaded over that default. While the program runs, idle updates set the check marks and refill
 * the status panes, whose width follows their text. Opening a menu widens pane 0 and closing it
 * puts the pane back, with the old values held in m_menuPaneInfo.
 */
#include "labelapp/app/MainFrame.h"

#include "labelapp/app/Placement.h"
#include "labelapp/app/SettingsSaving.h"
#include "labelapp/app/SettingsSheet.h"
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/ZelvaneView.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/bars/SizingControlBar.h"
#include "platform/mfc/dialogs/PropertySheet.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/WindowPlacement.h"
#include "platform/mfc/wnd/Wnd.h"
#include "resources/zelvane/resource.h"

#include <ctime>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_INITMENU()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_TIMER()
ON_COMMAND(ID_VIEW_PROPERTY_BAR, OnViewPropertyBar)
ON_COMMAND(ID_VIEW_OBJECT_BAR, OnViewObjectBar)
ON_COMMAND(ID_VIEW_TEMPLATE_WINDOW, OnViewTemplateWindow)
ON_COMMAND(ID_VIEW_ALIGN_BAR, OnViewAlignBar)
ON_COMMAND(ID_SETTINGS, OnSettings)
ON_COMMAND_EX(ID_TOGGLE_OBJPROPERTYBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_TOGGLE_OBJPROPERTYBAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_PROPERTY_BAR, OnUpdateViewPropertyBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_OBJECT_BAR, OnUpdateViewObjectBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TEMPLATE_WINDOW, OnUpdateViewTemplateWindow)
ON_UPDATE_COMMAND_UI(ID_VIEW_ALIGN_BAR, OnUpdateViewAlignBar)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGEINFO, OnUpdatePageInfo)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_DATE, OnUpdateDate)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_TIME, OnUpdateTime)
END_MESSAGE_MAP()

namespace
{

// The saved bar state names bars by control id, so a changed value here no longer matches states
// already saved.
constexpr UINT kArtGalleryId = 121;
constexpr UINT kObjPropertyBarId = 125;
constexpr UINT_PTR kClockTimer = 4096;
const UINT kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_PAGEINFO };
// The order fixes the pane numbers: SetClockIndicators records 2 for the date and 3 for the time.
// Pane 0, the separator, is the one widened while a menu is open.
const UINT kClockIndicators[] = { ID_SEPARATOR, ID_INDICATOR_PAGEINFO, ID_INDICATOR_DATE, ID_INDICATOR_TIME };

CRect ScreenRect()
{
    return CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// Formats the current local time with strftime. The %x and %X its callers pass follow the C
// locale, which InitInstance sets from the user's before the frame exists.
CString LocalTimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    char text[64] = "";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(text, sizeof text, format, local);
    return CString(text);
}

} // namespace

CMainFrame::CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The mark a second start looks for.
    if (LPCTSTR exe = AfxGetApp()->m_pszExeName)
        SetProp(exe, (HANDLE)1);

    const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, barStyle | CBRS_TOP | CBRS_BORDER_BOTTOM)
        || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetWindowText("Main toolbar");
    if (!m_wndAlignBar.CreateEx(this, TBSTYLE_FLAT,
            barStyle | CBRS_SIZE_DYNAMIC | CBRS_LEFT | CBRS_BORDER_RIGHT, CRect(0, 0, 0, 0), IDR_ALIGNBAR)
        || !m_wndAlignBar.LoadToolBar(IDR_ALIGNBAR))
        return -1;
    m_wndAlignBar.SetWindowText("Align toolbar");
    if (!m_wndObjectBar.CreateEx(this, TBSTYLE_FLAT,
            barStyle | CBRS_SIZE_DYNAMIC | CBRS_RIGHT | CBRS_BORDER_LEFT, CRect(0, 0, 0, 0), IDR_OBJECTBAR)
        || !m_wndObjectBar.LoadToolBar(IDR_OBJECTBAR))
        return -1;
    m_wndObjectBar.SetWindowText("Object toolbar");
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 2))
        return -1;

    m_wndToolBar.EnableDocking(CBRS_ALIGN_TOP);
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndObjectBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndObjectBar);

    if (!m_wndArtGallery.Create("Art Gallery", this, kArtGalleryId))
        return -1;
    m_wndArtGallery.SetBarStyle(
        m_wndArtGallery.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndArtGallery.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndArtGallery, AFX_IDW_DOCKBAR_LEFT);
    m_wndAlignBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndAlignBar);

    m_wndObjPropertyBar.Create("Object Properties", this, CSize(435, 60), FALSE, kObjPropertyBarId,
        WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED | CBRS_TOP);
    m_wndObjPropertyBar.EnableDocking(0);
    FloatControlBar(&m_wndObjPropertyBar, CPoint(250, 300), CBRS_ALIGN_TOP);

    // Sizes come first, then their limits, then the layout: LoadBarState arranges the bars with
    // the sizes it finds, so an unusable INI value has to be clamped before it.
    CSizingControlBar::GlobalLoadState(this, theSettings.GetIniPath());
    ClampBarSizes();
    // Which bars show, on which side or where on the screen, as they were at the last close.
    LoadBarState("barstate");
    // Floated again where it was, so its floating size from the INI takes effect.
    if (m_wndObjPropertyBar.IsFloating()) {
        // Read before the bar is floated again and applied afterwards, so a bar hidden at the last
        // close stays hidden.
        const BOOL visible = m_wndObjPropertyBar.IsVisible();
        CRect place;
        m_wndObjPropertyBar.m_pMiniFrame->GetWindowRect(&place);
        FloatControlBar(&m_wndObjPropertyBar, place.TopLeft(), CBRS_ALIGN_TOP);
        ShowControlBar(&m_wndObjPropertyBar, visible, FALSE);
    }

    if (!SetClockIndicators())
        return -1;
    // Docked after LoadBarState, so the main toolbar sits at the top whatever place the saved
    // state gave it.
    DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);

    // Pixels of this colour become transparent. The toolbar control does not own the image lists
    // it is given, so they are members that last as long as the frame.
    const COLORREF magenta = RGB(255, 0, 255);
    if (m_imagesNormal.Create(IDB_MAINBAR_IMAGES, 16, 0, magenta)) {
        m_wndToolBar.GetToolBarCtrl().SetImageList(&m_imagesNormal);
        m_wndToolBar.GetToolBarCtrl().SetHotImageList(&m_imagesNormal);
    }
    if (m_imagesDisabled.Create(IDB_MAINBAR_DISABLED, 16, 0, magenta))
        m_wndToolBar.GetToolBarCtrl().SetDisabledImageList(&m_imagesDisabled);
    return 0;
}

void CMainFrame::ClampBarSizes()
{
    const CRect screen = ScreenRect();
    for (CSizingControlBar* bar :
        std::initializer_list<CSizingControlBar*> { &m_wndArtGallery, &m_wndObjPropertyBar }) {
        bar->m_szHorz = zelvane::ClampBarSize(bar->m_szHorz, screen);
        bar->m_szVert = zelvane::ClampBarSize(bar->m_szVert, screen);
        bar->m_szFloat = zelvane::ClampBarSize(bar->m_szFloat, screen);
    }
}

BOOL CMainFrame::SetClockIndicators()
{
    if (!m_wndStatusBar.SetIndicators(kClockIndicators, 4))
        return FALSE;
    m_nDatePane = 2;
    m_nTimePane = 3;
    return SetTimer(kClockTimer, 1000, nullptr) != 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // One view for the four pages; the tabs only choose the page it shows.
    for (const char* label : { "Disk", "Front", "Inside", "Back" })
        m_wndSplitter.AddTab(RUNTIME_CLASS(CZelvaneView), label);
    m_wndSplitter.Create(this, context);
    // Made active at once so that GetActiveView in OnUpdatePageInfo finds it. If the pane holds no
    // view, the frame is still created, without an active one.
    if (CView* view = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0)))
        SetActiveView(view);
    return TRUE;
}

void CMainFrame::OnDestroy()
{
    if (LPCTSTR exe = AfxGetApp()->m_pszExeName)
        RemoveProp(exe);
    // The gallery's loaders end while every window they may send to still stands.
    m_wndArtGallery.StopLoading();
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnClose()
{
    // The normal rectangle, also when the window is minimised or maximised.
    WINDOWPLACEMENT placement {};
    // GetWindowPlacement fails unless length holds the structure's size.
    placement.length = sizeof placement;
    CRect rect;
    if (::GetWindowPlacement(m_hWnd, &placement))
        rect = placement.rcNormalPosition;
    else
        GetWindowRect(&rect);
    theSettings.m_nLeft = rect.left;
    theSettings.m_nTop = rect.top;
    theSettings.m_nWidth = rect.Width();
    theSettings.m_nHeight = rect.Height();
    SaveSettingsOrSay();
    SaveBarState("barstate");
    CSizingControlBar::GlobalSaveState(this, theSettings.GetIniPath());
    // Last, because the base may destroy the window, and the bar states above are read from live
    // bars. If the user cancels at its question about unsaved changes, the settings are already
    // written.
    CFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT_PTR)
{
    // Nothing of its own: the idle updates after it move the clock.
}

// Adds the tip item when the menu bar is about to open. An existing Help popup gets it as its
// first item; without one, a popup holding only the tip is appended.
void CMainFrame::OnInitMenu(CMenu* menu)
{
    CWnd::OnInitMenu(menu);
    CString help, tip;
    help.LoadString(IDS_HELP_MENU);
    tip.LoadString(IDS_TIP_OF_THE_DAY);
    bool found = false;
    const UINT count = menu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        if (text == help) {
            if (CMenu* popup = menu->GetSubMenu((int)i)) {
                m_hHelpPopup = popup->GetSafeHmenu();
                found = true;
            }
        }
    }
    if (found) {
        CMenu* popup = CMenu::FromHandle(m_hHelpPopup);
        CString first;
        popup->GetMenuString(0, first, MF_BYPOSITION);
        // Both inserts go to position 0, separator first, so the result is tip, separator, then
        // the old items. The comparison keeps a second opening from adding another tip.
        if (first != tip) {
            popup->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
            popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_TIP_OF_THE_DAY, tip);
        }
        return;
    }
    if (!m_hHelpPopup) {
        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, ID_TIP_OF_THE_DAY, tip);
        // Detach keeps the handle alive when the local CMenu goes out of scope. It is used again
        // if a later menu bar lacks Help.
        m_hHelpPopup = popup.Detach();
    }
    menu->AppendMenu(MF_POPUP, (UINT_PTR)m_hHelpPopup, help);
    DrawMenuBar();
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    // Runs only when nothing is saved yet, so opening a submenu does not overwrite the true id,
    // style and width with the widened ones. The 16384 pixels leave the other panes no room.
    if (m_menuPaneInfo.width == -1 && m_bMenuSelected) {
        m_wndStatusBar.GetPaneInfo(0, m_menuPaneInfo.id, m_menuPaneInfo.style, m_menuPaneInfo.width);
        m_wndStatusBar.SetPaneInfo(0, m_menuPaneInfo.id, SBPS_STRETCH | SBPS_NOBORDERS, 16384);
    }
}

void CMainFrame::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    CFrameWnd::OnMenuSelect(itemId, flags, menu);
    // Windows sends this pair when the menu closes. The pane gets its old width back, and -1 marks
    // the saved values as used up, ready for the next menu.
    if (itemId == 0xFFFF && menu == nullptr) {
        if (m_menuPaneInfo.width != -1) {
            m_bMenuSelected = 0;
            m_wndStatusBar.SetPaneInfo(0, m_menuPaneInfo.id, m_menuPaneInfo.style, m_menuPaneInfo.width);
            m_menuPaneInfo.width = -1;
        }
        return;
    }
    m_bMenuSelected = 1;
}

void CMainFrame::ToggleBar(CControlBar& bar)
{
    // No flag is kept: the bar's own visibility is the state, and the OnUpdateView handlers read
    // it too. FALSE makes the change at once, not delayed.
    ShowControlBar(&bar, !bar.IsVisible(), FALSE);
}

void CMainFrame::OnViewPropertyBar()
{
    ToggleBar(m_wndObjPropertyBar);
}

void CMainFrame::OnViewObjectBar()
{
    ToggleBar(m_wndObjectBar);
}

void CMainFrame::OnViewTemplateWindow()
{
    ToggleBar(m_wndArtGallery);
}

void CMainFrame::OnViewAlignBar()
{
    ToggleBar(m_wndAlignBar);
}

void CMainFrame::OnUpdateViewPropertyBar(CCmdUI* ui)
{
    ui->SetCheck(m_wndObjPropertyBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewObjectBar(CCmdUI* ui)
{
    ui->SetCheck(m_wndObjectBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewTemplateWindow(CCmdUI* ui)
{
    ui->SetCheck(m_wndArtGallery.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewAlignBar(CCmdUI* ui)
{
    ui->SetCheck(m_wndAlignBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnSettings()
{
    CMyPropertySheet sheet(nullptr);
    // Without an Apply button the pages store only on OK. The flags must be set before DoModal
    // builds the sheet; CMyPropertySheet::OnShowWindow then puts its own title over the one they
    // produce.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_PROPTITLE;
    sheet.DoModal();
}

// The sizes are in hundredths of a millimetre and the division drops the rest: 12050 by 900 gives
// " - (120,09)mm" after the stock name.
CString CMainFrame::PageInfoText(const CString& stockName, int width, int height)
{
    CString size;
    size.Format(" - (%02d,%02d)mm", width / 100, height / 100);
    return stockName + size;
}

// Fits a pane to its text: the text is measured in the status bar's own font, then the pane keeps
// its id and style and takes the measured width.
void CMainFrame::SetPaneTextSized(CCmdUI* ui, const CString& text)
{
    const int index = (int)ui->m_nIndex;
    CClientDC dc(&m_wndStatusBar);
    CFont* old = dc.SelectObject(m_wndStatusBar.GetFont());
    const CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
    UINT id = 0, style = 0;
    int width = 0;
    m_wndStatusBar.GetPaneInfo(index, id, style, width);
    m_wndStatusBar.SetPaneInfo(index, id, style, extent.cx);
    ui->SetText(text);
    ui->Enable();
}

void CMainFrame::OnUpdatePageInfo(CCmdUI* ui)
{
    // Idle updates also run while the frame is made and taken down.
    CView* view = GetActiveView();
    auto* doc = view ? dynamic_cast<CZelvaneDoc*>(view->GetDocument()) : nullptr;
    if (!doc || !doc->m_pCurPage)
        return;
    const int page = doc->CurrentPageIndex();
    SetPaneTextSized(ui,
        PageInfoText(
            doc->StockOfPage(page).m_strName, doc->m_pCurPage->m_nWidth, doc->m_pCurPage->m_nHeight));
}

void CMainFrame::OnUpdateDate(CCmdUI* ui)
{
    SetPaneTextSized(ui, LocalTimeText("%x"));
}

void CMainFrame::OnUpdateTime(CCmdUI* ui)
{
    SetPaneTextSized(ui, LocalTimeText("%X"));
}
