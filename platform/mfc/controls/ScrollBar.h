#pragma once
// CScrollBar: scroll bars (the "ScrollBar" class).
#include "platform/mfc/wnd/Wnd.h"

class CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
};
