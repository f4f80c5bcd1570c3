/*
 * Keeps the caption, its font and the measured text rectangle between SetLabelText and the paint
 * handler.
 */
#pragma once
// A caption painted white in bold "Arial" on a shadow-coloured band.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

class CBoldLabel : public CStatic
{
public:
    CBoldLabel() = default;
    void SetLabelText(LPCTSTR text);
    const CRect& GetTextRect() const { return textRect_; }

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CFont boldFont_;
    CRect textRect_ { 0, 0, 0, 0 };
    // Picks which edges of the frame are black; without framed_ it has no effect.
    BOOL sunken_ = FALSE;
    BOOL framed_ = FALSE;
    CString labelText_;
};
