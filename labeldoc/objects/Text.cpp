#include "labeldoc/objects/Text.h"

#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/RotatedText.h"
#include "labeldoc/objects/TextFont.h"
#include "labeldoc/objects/TrackFieldSource.h"

#include <cstring>

IMPLEMENT_SERIAL(CText, CBaseObject, 0)

CText::CText()
{
    memset(&m_lf, 0, sizeof m_lf);
}

CText::CText(const RECT& r, COLORREF colour, const CString& text)
    : m_crColor(colour)
    , m_strText(text)
    , m_lf(DefaultTextFont())
{
    SetBox(r);
}

void CText::Serialize(CArchive& ar)
{
    CBaseObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(m_crColor);
        WriteText(ar, m_strText);
        ar << LONG(m_nRotation) << LONG(m_nAlign);
        WriteLogFont(ar, m_lf);
        return;
    }
    DWORD colour;
    ar >> colour;
    m_crColor = colour;
    ReadText(ar, m_strText);
    LONG rotation, align;
    ar >> rotation >> align;
    m_nRotation = rotation;
    m_nAlign = align;
    ReadLogFont(ar, m_lf);
}

UINT CText::DrawFlags() const
{
    return UINT(m_nAlign & 3) | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;
}

void CText::Draw(CDC* dc, int dx, int dy)
{
    const CString text = ExpandedForDrawing(m_strText);
    RECT box { AddSat(dx, m_x), AddSat(dy, m_y), 0, 0 };
    box.right = AddSat(box.left, m_width);
    box.bottom = AddSat(box.top, m_height);
    LONG height = m_lf.lfHeight;
    if (!dc->IsPrinting()) {
        box = RECT { Zoomed(box.left), Zoomed(box.top), Zoomed(box.right), Zoomed(box.bottom) };
        height = Zoomed(height);
    }
    int bkMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(m_crColor);
    const int turn = ((m_nRotation % 360) + 360) % 360;
    if (turn == 0) {
        CFont font;
        CreateTextFont(font, m_lf, height);
        CFont* oldFont = dc->SelectObject(&font);
        dc->DrawText(text, -1, &box, DrawFlags());
        dc->SelectObject(oldFont);
    } else if (turn % 90 == 0) {
        DrawTurnedText(dc, text, box, m_lf, height, turn, DrawFlags());
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(bkMode);
}

BOOL CText::HitTest(int x, int y)
{
    CRgn region;
    RECT box = NormalRect(ZoomedBox());
    region.CreateRectRgn(box.left, box.top, box.right, box.bottom);
    return region.PtInRegion(x, y);
}
