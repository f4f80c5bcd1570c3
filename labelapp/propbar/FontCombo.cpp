/*
 * Fills and draws the font list. A posted WM_FONTCOMBO_FILL reaches OnFill, which empties the list
 * and enumerates the fonts; AddFace stores a heap copy of each accepted LOGFONT as item data.
 * Drawing and searching read those copies through ItemFont, and FreeItemFonts has to release them
 * before the items go.
 */
#include "labelapp/propbar/FontCombo.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/Thread.h"
#include "resources/zelvane/resource.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CFontCombo, CComboBox)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_FONTCOMBO_FILL, OnFill)
END_MESSAGE_MAP()

namespace
{

constexpr int kItemHeight = 20;

// Returns 1 on every path, since 0 would stop the enumeration.
int CALLBACK AddFace(const LOGFONT* lf, const TEXTMETRIC*, DWORD fontType, LPARAM data)
{
    auto* combo = reinterpret_cast<CFontCombo*>(data);
    if (!(fontType & TRUETYPE_FONTTYPE))
        return 1;
    // Only faces whose whole name fits the LOGFONT: a cut name would name another font.
    if (strnlen(lf->lfFaceName, LF_FACESIZE) >= LF_FACESIZE || lf->lfFaceName[0] == 0)
        return 1;
    // With DEFAULT_CHARSET a face is reported once for each character set it supports, so repeats
    // are dropped here.
    if (combo->FindFace(lf->lfFaceName) != -1)
        return 1;
    const int index = combo->AddString(lf->lfFaceName);
    if (index < 0)
        return 1;
    // The enumeration's LOGFONT is valid only during the callback; the combo owns this copy.
    auto* copy = new LOGFONT(*lf);
    combo->SetItemDataPtr(index, copy);
    return 1;
}

} // namespace

void CFontCombo::Refill()
{
    PostMessage(WM_FONTCOMBO_FILL);
}

int CFontCombo::OnCreate(LPCREATESTRUCT cs)
{
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    PostMessage(WM_FONTCOMBO_FILL);
    return 0;
}

const LOGFONT* CFontCombo::ItemFont(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // The control answers -1 on error, which must not be taken for a pointer.
    void* data = GetItemDataPtr(index);
    return data == (void*)-1 ? nullptr : static_cast<const LOGFONT*>(data);
}

int CFontCombo::FindFace(const char* face) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (const LOGFONT* lf = ItemFont(i); lf && std::strncmp(lf->lfFaceName, face, LF_FACESIZE) == 0)
            return i;
    return -1;
}

LRESULT CFontCombo::OnFill(WPARAM, LPARAM)
{
    // Must come before ResetContent, which discards the pointers without freeing them.
    FreeItemFonts();
    ResetContent();
    CClientDC dc(this);
    LOGFONT all {};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesEx(dc.m_hDC, &all, AddFace, (LPARAM)this, 0);
    // Created on the first fill only; later fills reuse it.
    if (!m_glyphs.GetSafeHandle())
        m_glyphs.Create(IDB_TRUETYPE, 15, 1, RGB(255, 255, 255));
    SetDroppedWidth(300);
    return 0;
}

void CFontCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemHeight = kItemHeight;
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect r = dis->rcItem;
    // Restoring this state also deselects the local font below before its destructor deletes it.
    const int saved = dc->SaveDC();
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&r);
    if (dis->itemState & ODS_SELECTED) {
        dc->FillSolidRect(&r, GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        dc->FillSolidRect(&r, dc->GetBkColor());
    }
    dc->SetBkMode(TRANSPARENT);
    // An empty combo is drawn with item ID -1, for which ItemFont gives null.
    const LOGFONT* item = ItemFont((int)dis->itemID);
    if (item) {
        if (m_glyphs.GetSafeHandle())
            m_glyphs.Draw(dc, 0, CPoint(r.left + 5, r.top + 4), ILD_TRANSPARENT);
        LOGFONT lf {};
        lf.lfHeight = kItemHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        std::memcpy(lf.lfFaceName, item->lfFaceName, LF_FACESIZE);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        CFont font;
        font.CreateFontIndirect(&lf);
        dc->SelectObject(&font);
        dc->TextOut(r.left + 27, r.top, item->lfFaceName);
        dc->RestoreDC(saved);
        return;
    }
    dc->RestoreDC(saved);
}

void CFontCombo::FreeItemFonts()
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        delete ItemFont(i);
        // Cleared so that a second pass deletes null and not a freed pointer.
        SetItemDataPtr(i, nullptr);
    }
}

void CFontCombo::OnDestroy()
{
    // Runs while the items can still be read.
    FreeItemFonts();
    CComboBox::OnDestroy();
}
