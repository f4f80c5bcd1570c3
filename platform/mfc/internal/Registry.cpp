// The registry of window records: by handle, by widget, the children of each window and the
// top-level windows.
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace mfc_internal
{

namespace
{

// Keeps the window records reachable by handle and by widget, and orders them as a tree. A new
// record goes into the handle map and then into its parent's children or the top-level list; its
// widget is entered separately. Removal undoes these links and hands the record back without
// freeing it. The maps hold plain pointers, so the registry does not own the records.
struct Registry {
    // Recursive because addToRegistry calls find, which locks again on the same thread.
    std::recursive_mutex lock;
    std::unordered_map<HWND, Window*> windows;
    std::unordered_map<const QWidget*, HWND> byWidget;
    std::vector<HWND> topLevels;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Registry& reg()
{
    static Registry r;
    return r;
}

} // namespace

Window* find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second;
}

HWND handleOf(const QWidget* widget)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.byWidget.find(widget);
    return it == r.byWidget.end() ? nullptr : it->second;
}

// Returns a copy, so a caller can destroy children while walking the list.
std::vector<HWND> childrenOf(HWND parent)
{
    Window* w = find(parent);
    return w ? w->children : std::vector<HWND>();
}

std::vector<HWND> topLevelWindows()
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    return r.topLevels;
}

// A parent handle that is not registered counts as no parent, and the window joins the top-level
// list.
void addToRegistry(Window* w)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    r.windows[w->hwnd] = w;
    if (Window* p = w->parent ? find(w->parent) : nullptr)
        p->children.push_back(w->hwnd);
    else
        r.topLevels.push_back(w->hwnd);
}

// Needs w->hwnd to be set already, since the map stores the handle and not the record.
void addWidgetToRegistry(Window* w, QWidget* widget)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    r.byWidget[widget] = w->hwnd;
}

Window* removeFromRegistry(HWND hwnd)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.windows.find(hwnd);
    if (it == r.windows.end())
        return nullptr;
    // The parent is tested with count first, because operator[] would insert a null record for a
    // parent that has already gone.
    Window* w = it->second;
    r.windows.erase(it);
    if (Window* p = w->parent ? (r.windows.count(w->parent) ? r.windows[w->parent] : nullptr) : nullptr)
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    r.topLevels.erase(std::remove(r.topLevels.begin(), r.topLevels.end(), hwnd), r.topLevels.end());
    if (QWidget* widget = w->widget)
        r.byWidget.erase(widget);
    return w;
}

// Reads the current procedure, which subclassing can change; Window::classProc is a separate
// field.
WNDPROC procOf(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
}

void setProc(HWND hwnd, WNDPROC proc)
{
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

void storeStyle(Window* w)
{
    ::SetWindowLongPtr(w->hwnd, GWL_STYLE, (LONG)w->style);
    ::SetWindowLongPtr(w->hwnd, GWL_EXSTYLE, (LONG)w->exStyle);
}

} // namespace mfc_internal

// Null for an unknown handle, and also once Qt has deleted the widget, because the record holds it
// in a QPointer.
QWidget* mfc_testing::widgetOf(HWND hwnd)
{
    mfc_internal::Window* w = mfc_internal::find(hwnd);
    return w ? w->widget.data() : nullptr;
}
