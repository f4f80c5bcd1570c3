#pragma once
// The font-name combo of the text dialogs: the installed TrueType faces, sorted, each item
// drawn in its own face beside a TrueType glyph; each item carries a copy of the face's
// LOGFONT, which the dialogs read.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

// The combo's own request to fill its list.
#define WM_FONTCOMBO_FILL (WM_USER + 123)

class CFontCombo : public CComboBox
{
public:
    CFontCombo() = default;
    CFontCombo(const CFontCombo&) = delete;
    CFontCombo& operator=(const CFontCombo&) = delete;

    // Asks for the list to be filled (posted, so a combo of a dialog template fills once its
    // dialog is up).
    void Refill();
    // The LOGFONT of an item; null for none.
    const LOGFONT* ItemFont(int index) const;
    // The first item whose face name is exactly `face` (case counts), -1 for none.
    int FindFace(const char* face) const;

    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    CImageList m_glyphs;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFill(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void FreeItemFonts();
};
