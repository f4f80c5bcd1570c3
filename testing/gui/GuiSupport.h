#pragma once
// Helpers of the tests that run windows: the event loop pumped until a condition holds,
// the widgets behind windows, rectangles printed by GoogleTest.
#include "platform/mfc/afx.h"
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/mfctesting.h"
#include "testing/gui/Pump.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include <ostream>

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace gui_test
{

inline void pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

inline QWidget* widget(HWND h)
{
    return mfc_testing::widgetOf(h);
}
inline QWidget* widget(CWnd* w)
{
    return w ? mfc_testing::widgetOf(w->m_hWnd) : nullptr;
}

// Control rectangle in its dialog's client coordinates.
inline CRect clientRectOf(CWnd* dialog, int id)
{
    CRect r;
    dialog->GetDlgItem(id)->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

} // namespace gui_test
