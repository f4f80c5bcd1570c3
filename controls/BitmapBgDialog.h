#pragma once
// Dialog base that can paint a bitmap as its background in one of thirteen layouts
// (through an off-screen image, so it does not flicker), move the window by a drag on its
// client area, and own a window region. Without a bitmap it is a plain dialog.
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

#include <vector>

class CBitmapBgDialog : public CDialog
{
public:
    enum DrawMode : BYTE {
        Tile = 0,
        Centre,
        Stretch,
        TileTop,
        TileBottom,
        TileLeft,
        TileRight,
        TopLeft,
        TopRight,
        TopCentre,
        BottomLeft,
        BottomRight,
        BottomCentre,
    };

    CBitmapBgDialog(UINT templateId, CWnd* parent = nullptr);
    ~CBitmapBgDialog() override;

    void ResetBackground();
    void FreeBackground(BOOL deleteObjects);
    void DoDataExchange(CDataExchange* dx) override;

    // Where copies of a w x h bitmap go in a W x H client for a layout (top-left corners;
    // the stretched layout has one copy at (0, 0)). Other modes: none.
    static std::vector<CPoint> LayoutCopies(int mode, int clientW, int clientH, int w, int h);
    // Paints the background of a client of this size into `target` (the erase step).
    void PaintBackground(CDC* target, const CRect& client);

protected:
    // How a derived dialog gives the class its picture (it takes the bitmap and region over).
    void SetBackground(HBITMAP bitmap, BYTE drawMode);
    void SetEasyMove(BOOL on) { easyMove_ = on ? 1 : 0; }
    void SetRegion(HRGN region) { region_ = region; }
    // Drawn over the background after each paint; nothing here.
    virtual void DrawOverlay(CDC* memoryDC);

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    // With a bitmap, statics are drawn transparent over it.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

    HBITMAP bitmap_ = nullptr;
    HRGN region_ = nullptr;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;
    BYTE drawMode_ = Tile;
    int easyMove_ = 0;
};
