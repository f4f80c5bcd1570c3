/*
 * Keeps one process-wide table from made-up window handles to fake windows and answers the drawing
 * side's surface requests from it. A ScopedWindow adds its entry when built and erases it at scope
 * end. In between, lookups by its handle reach the same entry that window() hands to the test, so
 * reported changes can be read there.
 */
#include "platform/mfc/gdi/tests/FakeWindows.h"

#include "platform/mfc/gdi/WindowSurface.h"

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

// The drawing side's view of the fake windows.
class FakeSurfaces : public mfc_internal::WindowSurfaces
{
public:
    QImage* clientSurface(HWND hwnd) override
    {
        auto it = windows().find(hwnd);
        return it == windows().end() ? nullptr : &it->second.surface;
    }
    void surfaceChanged(HWND hwnd, const RECT* changed) override
    {
        auto it = windows().find(hwnd);
        if (it == windows().end())
            return;
        // A null rectangle is recorded as the whole surface: for a 40 x 30 window the entry is 0,
        // 0, 40, 30.
        it->second.changed.push_back(
            changed ? *changed : RECT { 0, 0, it->second.surface.width(), it->second.surface.height() });
    }
    const QRegion* paintRegion(HWND hwnd) override
    {
        auto it = windows().find(hwnd);
        if (it == windows().end() || !it->second.paintRegion)
            return nullptr;
        return &*it->second.paintRegion;
    }
};

} // namespace

ScopedWindow::ScopedWindow(int width, int height)
    : hwnd_(reinterpret_cast<HWND>(nextHandle += 0x10))
{
    static FakeSurfaces surfaces;
    mfc_internal::setWindowSurfaces(&surfaces);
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
