/*
 * Stores, draws and hit-tests a text box, upright or in quarter turns. Draw expands the text, lays
 * out its lines from the unzoomed box and font, and then passes the zoom on as a scale. Upright
 * text goes to DrawTextLayout with a font made here, other turns to DrawTurnedText, which makes
 * its own.
 */
#include "labeldoc/objects/Text.h"

#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/RotatedText.h"
#include "labeldoc/objects/TextFont.h"
#include "labeldoc/objects/TextLayout.h"
#include "labeldoc/objects/TrackFieldSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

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
    // The mask keeps only the alignment (0 left, 1 centre, 2 right), so other stored bits can't
    // become DT_ flags.
    return UINT(m_nAlign & 3) | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;
}

void CText::Draw(CDC* dc, int dx, int dy)
{
    const CString text = ExpandedForDrawing(m_strText);
    RECT box { AddSat(dx, m_x), AddSat(dy, m_y), 0, 0 };
    box.right = AddSat(box.left, m_width);
    box.bottom = AddSat(box.top, m_height);
    LONG height = m_lf.lfHeight;
    const bool printing = dc->IsPrinting();
    if (!printing) {
        box = RECT { Zoomed(box.left), Zoomed(box.top), Zoomed(box.right), Zoomed(box.bottom) };
        height = Zoomed(height);
    }
    const double scale = printing ? 1.0 : double(g_fZoom);
    // In C++ % keeps the sign, so -90 stays -90 until 360 is added, giving 270. An angle between
    // quarter turns, such as 45, draws nothing.
    const int turn = ((m_nRotation % 360) + 360) % 360;
    if (turn % 90 != 0)
        return;
    // The lines break in page units, the same on every surface.
    const bool sideways = turn == 90 || turn == 270;
    // Sideways text swaps the sides: a 3000 x -1000 box turned by 90 breaks its lines at 1000 and
    // has a depth of 3000 for stacking them.
    const double width = std::abs(double(sideways ? m_height : m_width));
    const double depth = std::abs(double(sideways ? m_width : m_height));
    const TextLayout layout
        = LayOutText(std::string((LPCTSTR)text, size_t(text.GetLength())), m_lf, int(width));
    int bkMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(m_crColor);
    if (turn == 0) {
        CFont font;
        CreateTextFont(font, m_lf, height);
        CFont* oldFont = dc->SelectObject(&font);
        // The box's top on the surface: its upper edge whichever way logical y runs.
        POINT probe[2] = { { 0, 0 }, { 0, 1 } };
        // Two pixels, one below the other, show which way logical y runs. If the lower one has the
        // smaller y, y is up and the lines step by -scale.
        dc->DPtoLP(probe, 2);
        const bool yUp = probe[1].y < probe[0].y;
        const int top = yUp ? std::max(box.top, box.bottom) : std::min(box.top, box.bottom);
        DrawTextLayout(dc, layout, std::min(box.left, box.right), top, scale, yUp ? -scale : scale,
            UINT(m_nAlign & 3), width, depth, &box);
        dc->SelectObject(oldFont);
    } else {
        DrawTurnedText(dc, layout, box, m_lf, height, turn, UINT(m_nAlign & 3), scale, depth);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(bkMode);
}

BOOL CText::HitTest(int x, int y)
{
    CRgn region;
    // The whole box counts, blank parts included. Its sides are put in order first, and the region
    // leaves out the right and bottom edges.
    RECT box = NormalRect(ZoomedBox());
    region.CreateRectRgn(box.left, box.top, box.right, box.bottom);
    return region.PtInRegion(x, y);
}
