#pragma once
// The label designer's editing view: the current page of the document at the zoom, drawn
// from a back buffer through a work surface, with the tools, selection, dragging and the
// edit commands.
#include "labelapp/tabs/SplitterTabWnd.h"
#include "labelapp/view/ViewGeometry.h"
#include "labelapp/view/ViewGesture.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/ScrollBar.h"
#include "platform/mfc/docview/ScrollView.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/print/PrintInfo.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

class CObjPropertyBarLink;

class CZelvaneView : public CScrollView
{
    DECLARE_DYNCREATE(CZelvaneView)
public:
    using Tool = CViewGesture::Tool;
    using enum CViewGesture::Tool;
    static constexpr int dragCorner = CViewGesture::dragCorner;
    static constexpr int dragIdle = CViewGesture::dragIdle;
    static constexpr int dragMove = CViewGesture::dragMove;
    static constexpr UINT_PTR kAntsTimer = 4097;

    CZelvaneView();
    ~CZelvaneView() override;

    CZelvaneDoc* GetDocument() const { return static_cast<CZelvaneDoc*>(m_pDocument); }

    // After an edit: an undo checkpoint of the whole document and the modified flag.
    void OnDocumentChanged();
    // Draws the current page into the back buffer (callers invalidate).
    void RenderPage();
    // Renders and invalidates.
    void Redraw()
    {
        RenderPage();
        Invalidate();
    }
    // Makes a picture file the current page's background (the caller took its checkpoint).
    void SetBackgroundImageFile(LPCTSTR path);
    // Puts a new object on top of the current page, selects only it, renders and invalidates,
    // and records a whole-document undo step (none while the history is suspended); the
    // document is marked modified. Used by the image browser and the gallery's stamps.
    void InsertObject(CBaseObject* object);
    // Ends a mouse gesture at once (capture, drag mode, drag object, band): before anything
    // deletes or replaces objects.
    void EndGesture();
    // Clears the property bar when it shows one of these objects.
    void ForgetShownObjects(const CObList& objects);

    // Puts a layout file's objects below the current page's own, in place of an earlier
    // layout's; one undo step. A file that cannot be read changes nothing.
    void ApplyLayoutFile(LPCTSTR path);

    // After the Select Label Stock dialog's OK: the stocks read again, pages and backgrounds
    // resized, one undo step.
    void ApplyLabelStocks();
    // The selection onto the clipboard as "CF_ZVD"; FALSE when it could not be placed.
    BOOL CopySelection();

    void DrawTrackers(CDC* surface);
    void UpdateScrollSizes();

    // Selection (page pixels).
    int SelectAt(CPoint pagePixel);
    int SelectInRect(CRect pagePixels);
    void SelectObject(CBaseObject* object);
    void DeselectAll();
    void CreateObjectFromRect(int tool, CRect surfacePixels);
    void DeleteSelected();
    void OnSelectNext();

    // Conversions.
    CPoint ClientToSurface(CPoint client) const;
    CPoint SurfaceToPagePixel(CPoint surface) const;
    // Page pixel to zoomed logical units.
    CPoint PagePixelToZoomed(CPoint pagePixel) const;
    // A length of device pixels in document units at zoom 1.
    int PixelsToUnits(int pixels) const;
    // The zoomed page size in pixels.
    CSize PagePixelSize() const;
    int ZoomStep() const { return m_nZoomStep; }

    // The gesture under way and where the page lies (the tests and the shell read them).
    const CViewGesture& Gesture() const { return m_gesture; }
    CViewGesture& Gesture() { return m_gesture; }
    const CViewGeometry& Geometry() const { return m_geometry; }
    // The zoomed pages' back buffer (its mapping converts page pixels and document units).
    CBackBufferDC& BackBuffer() { return m_backBuffer; }
    // The work surface the view composes before it shows it, and its size.
    CDC& WorkSurface() { return m_work; }
    CSize WorkSize() const { return m_workSize; }
    // The clipboard format "CF_ZVD" once registered.
    UINT ClipboardFormat() const { return m_cfZvd; }
    // The image browser once its command made it; null before and after CloseImageBrowser.
    CWnd* ImageBrowser() const { return m_pImageBrowser; }
    void CloseImageBrowser();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    // Printing (ViewPrinting.cpp): the Print dialog, then one printer page per stock sheet.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSelectPage(WPARAM page, LPARAM);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnZoom100();

    // Tools and gestures.
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnTool(UINT id);
    afx_msg void OnUpdateTool(CCmdUI* ui);
    afx_msg void OnToolCircularText();
    afx_msg void OnUpdateToolCircularText(CCmdUI*) { }

    // Edit commands.
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditPaste(CCmdUI* ui);
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnUpdateEditUndo(CCmdUI* ui);
    afx_msg void OnUpdateEditRedo(CCmdUI* ui);
    afx_msg void OnZOrder(UINT id);
    afx_msg void OnBringToFront() { OnZOrder(ID_BRING_TO_FRONT); }
    afx_msg void OnSendToBack() { OnZOrder(ID_SEND_TO_BACK); }
    afx_msg void OnNextInOrder() { OnZOrder(ID_NEXT_IN_ORDER); }
    afx_msg void OnPreviousInOrder() { OnZOrder(ID_PREVIOUS_IN_ORDER); }
    afx_msg void OnAlign(UINT id);
    afx_msg void OnUpdateSelectionOne(CCmdUI* ui);
    afx_msg void OnUpdateSelectionTwo(CCmdUI* ui);
    afx_msg void OnSetBackgroundImage();
    afx_msg void OnUpdateSetBackgroundImage(CCmdUI* ui);
    afx_msg void OnRemoveBackgroundImage();
    afx_msg void OnUpdateRemoveBackgroundImage(CCmdUI* ui);
    afx_msg void OnSetBackgroundColor();
    afx_msg void OnShowGrid();
    afx_msg void OnUpdateShowGrid(CCmdUI* ui);
    afx_msg void OnLockUnlock();
    afx_msg void OnUpdateLockUnlock(CCmdUI* ui);
    afx_msg void OnSelectAll();
    afx_msg void OnEditDelete();
    afx_msg void OnSelectNextCommand() { OnSelectNext(); }
    afx_msg void OnImageBrowser();
    afx_msg void OnEditTracks();
    // Export (ViewExport.cpp).
    afx_msg void OnExportImages();
    afx_msg void OnExportLayouts();
    afx_msg void OnChangeLabelStock();
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnHelpLink(UINT id);
    // What Help > Contents (the help file in the program's folder), Tech Support or HomePage
    // opens, from "zelvanesupport.ini" beside the program; empty when it names none.
    static CString HelpLinkTarget(UINT id);
    afx_msg void OnHelpContents() { OnHelpLink(ID_HELP_CONTENTS); }
    afx_msg void OnHelpTechSupport() { OnHelpLink(ID_HELP_TECH_SUPPORT); }
    afx_msg void OnHelpHomePage() { OnHelpLink(ID_HELP_HOMEPAGE); }

    DECLARE_MESSAGE_MAP()

private:
    CObjPropertyBarLink* PropertyBar() const;
    void ShowInBar(CBaseObject* object);
    void SetZoomStep(int step);
    // Surfaces sized for the client and the zoomed pages (made or re-made when that changes).
    void EnsureSurfaces();
    // The back buffer's size in 0.01 mm: the largest zoomed page.
    CSize BackBufferSize() const;
    // Puts a new object on top of the page, selects only it and records the step.
    void AddAndSelect(CBaseObject* object);
    // Undo (backward) or redo (forward), then render and update the views.
    void StepHistory(bool forward);
    void ResizeDragObject(int dx, int dy, CPoint pagePixel, int grid);
    int ResizeImageKeepAspect(CBaseObject* object, int dy, int dx);
    // Whether the object is still one of the current page's.
    bool OnPage(const CBaseObject* object) const;
    static HCURSOR CursorOf(int id);
    // The ants' timer runs while the current page has a selection, and stops without one.
    void SyncAntsTimer();
    // One step of the ants: the selection's outlines in the next phase, on the window.
    void MarchAnts(CCoverPage* page);
    void DrawGrid(CDC* surface);
    void DrawSpines(CDC* surface);
    CCoverPage* CurrentPage() const;

    int m_nZoomStep;
    CViewGesture m_gesture;
    CViewGeometry m_geometry;
    CPoint m_ptScroll { 0, 0 };
    CRect m_rcClient { 0, 0, 0, 0 };
    UINT m_cfZvd = 0;
    CBackBufferDC m_backBuffer;
    CDC m_work;
    HBITMAP m_workBitmap = nullptr;
    CSize m_workSize { 0, 0 };
    CBrush m_hatch;
    CWnd* m_pImageBrowser = nullptr;
    bool m_bAntsMarching = false;
};
