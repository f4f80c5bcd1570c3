#pragma once
// The main frame's "Art Gallery" docking bar: ready-made material on three tabs, each a
// thumbnail list. Layouts of the current page are applied by a double click or the context
// menu; stamps are dragged onto the page; a background is set with one click. Each list shows
// the folder shipped beside the program and, after it, the user's own folder.
#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "labeldoc/document/LayoutListLink.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/SizingControlBar.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/controls/Tab.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

class CZelvaneView;

class CArtGalleryBar : public CSizingControlBar, public CLayoutListLink
{
    DECLARE_DYNAMIC(CArtGalleryBar)
public:
    enum { kTabsId = 122, kBackgroundsId = 124, kLayoutsId = 126, kStampsId = 127 };
    enum { kTabHeight = 27, kPageTop = 25 };

    CArtGalleryBar();
    ~CArtGalleryBar() override;

    void AddPage(CWnd* page, const char* text, int image);
    void ShowPage(int index);
    // Stops the three lists' loaders (before the frame's children are destroyed).
    void StopLoading();

    // CLayoutListLink: the Layouts list follows the current page and reloads after an export.
    void ShowPageLayouts(int page) override;
    void ReloadLayouts() override;

    // Where the tab strip and the pages go: the client area less the title strip and the
    // edge that resizes the bar.
    CRect PageArea() const;

    CPtrArray m_pages;
    CTabCtrl m_tabs;
    CFont m_font;
    CThumbnailListCtrl m_listBackgrounds;
    CThumbnailListCtrl m_listStamps;
    CThumbnailListCtrl m_listLayouts;
    int m_nCurPage = 0;
    BOOL m_bDragging = FALSE;
    HCURSOR m_hDragCursor = nullptr;
    CImageList m_tabImages;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTabSelChange(NMHDR* nm, LRESULT* result);
    afx_msg void OnLayoutDoubleClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnBackgroundActivate(NMHDR* nm, LRESULT* result);
    afx_msg void OnStampBeginDrag(NMHDR* nm, LRESULT* result);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnStampDrop(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnLayoutCommand(UINT id);
    void OnInsertLayout();
    void OnDeleteLayout();
    DECLARE_MESSAGE_MAP()

private:
    CZelvaneView* ActiveView() const;
    // The first selected item of a list, -1 for none.
    static int FirstSelected(const CListCtrl& list);
    void ApplyLayoutItem(int item);
    // One stamp file dropped at a screen point over the view: its own undo step.
    static void DropStamp(CZelvaneView& view, const CString& path, CPoint screen);
};

// The layout file of a thumbnail in a layout folder: its ".jpg" (any case) replaced by ".lay";
// "" for a picture that is no layout thumbnail.
CString LayoutFileOfThumbnail(const CString& thumbnail);
// The user's own folder of gallery material ("Backgrounds", "logo") with a trailing '/'.
CString UserGalleryFolder(const char* name);
