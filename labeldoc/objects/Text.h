#pragma once
// A box of word-wrapped text in one font and colour; track placeholders are expanded each
// time it draws.
#include "labeldoc/objects/BaseObject.h"

class CText : public CBaseObject
{
    DECLARE_SERIAL(CText)
public:
    CText();
    CText(const RECT& r, COLORREF colour, const CString& text);
    void Serialize(CArchive& ar) override;

    void Draw(CDC* dc, int dx, int dy) override;
    void RenderToDib(CDibBuffer* target, CDC* reference) override { RenderByDrawing(target, reference); }
    BOOL HitTest(int x, int y) override;

    void SetColor(COLORREF colour) { m_crColor = colour; }
    COLORREF GetColor() const { return m_crColor; }
    LOGFONT* GetLogFont() { return &m_lf; }

    // The DrawText flags of the box: alignment, word breaks, tabs, no prefixes, whole lines.
    UINT DrawFlags() const;

    COLORREF m_crColor = RGB(0, 0, 0);
    CString m_strText;
    LOGFONT m_lf;
    int m_nRotation = 0; // 0, 90, 180 or 270 degrees
    int m_nAlign = 0; // DT_LEFT, DT_CENTER or DT_RIGHT
};
