#pragma once
// A label-stock sheet drawn to scale: the paper, every label place with its outline, hole and
// guide lines, coloured by its printing state. Interactive previews (the Print dialog) toggle
// a place's printing on a click.
#include "labeldoc/document/LabelStock.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

class CLabelStockPreview : public CStatic
{
public:
    CLabelStockPreview() = default;

    // Reads the stock file into the record (path, name, paper, places and their rectangles)
    // and draws the sheet now. An empty path shows a bare sheet.
    void DrawStock(const CString& path, CLabelStock* stock);
    void SetInteractive(BOOL interactive) { m_bInteractive = interactive; }
    BOOL IsInteractive() const { return m_bInteractive; }

    // Colours of the sheet and the places.
    static constexpr COLORREF kBackground = RGB(64, 64, 64);
    static constexpr COLORREF kSheetOff = RGB(128, 128, 128);
    static constexpr COLORREF kPlaceOff = RGB(192, 192, 192);
    static constexpr COLORREF kPlaceUsed = 0xC08000;
    static constexpr COLORREF kWhite = RGB(255, 255, 255);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void draw(CDC* dc);

    CString m_strPath;
    CLabelStock* m_pStock = nullptr;
    BOOL m_bInteractive = FALSE;
};
