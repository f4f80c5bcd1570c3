#include "platform/mfc/gdi/tests/FakeWindows.h"

#include "platform/mfc/WindowSurface.h"

#include <map>

namespace gdi_test
{

namespace
{
std::map<HWND, FakeWindow>& windows()
{
    static std::map<HWND, FakeWindow> w;
    return w;
}
uintptr_t nextHandle = 0x1000;
} // namespace

ScopedWindow::ScopedWindow(int width, int height)
    : hwnd_(reinterpret_cast<HWND>(nextHandle += 0x10))
{
    FakeWindow w;
    w.surface = QImage(width, height, QImage::Format_RGB32);
    w.surface.fill(Qt::white);
    windows()[hwnd_] = w;
}

ScopedWindow::~ScopedWindow()
{
    windows().erase(hwnd_);
}

FakeWindow& ScopedWindow::window()
{
    return windows()[hwnd_];
}

} // namespace gdi_test

namespace mfc_internal
{

QImage* clientSurface(HWND hwnd)
{
    auto it = gdi_test::windows().find(hwnd);
    return it == gdi_test::windows().end() ? nullptr : &it->second.surface;
}

void surfaceChanged(HWND hwnd, const RECT* changed)
{
    auto it = gdi_test::windows().find(hwnd);
    if (it == gdi_test::windows().end())
        return;
    it->second.changed.push_back(
        changed ? *changed : RECT { 0, 0, it->second.surface.width(), it->second.surface.height() });
}

const QRegion* paintRegion(HWND hwnd)
{
    auto it = gdi_test::windows().find(hwnd);
    if (it == gdi_test::windows().end() || !it->second.paintRegion)
        return nullptr;
    return &*it->second.paintRegion;
}

QWidget* widgetFor(HWND)
{
    return nullptr;
}

} // namespace mfc_internal
