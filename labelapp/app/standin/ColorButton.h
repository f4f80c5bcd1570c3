#pragma once
// Stand-in for the colour-picker button until it joins: an owner-drawn button showing its colour.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"

class CColorButton : public CButton
{
public:
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    COLORREF m_color = 0;
};
