#pragma once
// A plain top-level window that holds the controls under test.
#include "platform/mfc/afx.h"
#include "testing/gui/GuiSupport.h"

#include <gtest/gtest.h>

namespace datadisc_test
{

class HostWindow : public CWnd
{
public:
    HostWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 420), nullptr, 0);
    }
    ~HostWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
};

} // namespace datadisc_test
