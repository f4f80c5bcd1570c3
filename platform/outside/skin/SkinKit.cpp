// The skin kit: skinned windows are subclassed so that their WM_CTLCOLOR* answers come from
// the skin, and their widgets carry the skin's style sheet; a hook of the window layer skins
// top-level dialogs as they are created.
#include "platform/outside/skin/SkinKit.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Skin_p.h"
#include "platform/outside/skin/SkinFile.h"
#include "platform/outside/skin/SkinKit_p.h"
#include "platform/win/Files.h"

#include <QChildEvent>
#include <QObject>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>

using skin_testing::SkinCall;

namespace skin
{

namespace
{

const char* const kExcludedProp = "CdSuiteSkinExcluded";
const char* const kSkinProperty = "cdsuiteSkin";

struct SkinnedWindow {
    WNDPROC oldProc = nullptr;
    std::string name; // the skin section
    bool on = false;
    bool byHook = false; // skinned as a new dialog
    bool watched = false; // new child widgets get the property
};

struct Brushes {
    HBRUSH face = nullptr;
    HBRUSH control = nullptr;
};

struct Kit {
    bool running = false;
    std::optional<SkinFile> skin;
    std::map<std::string, Brushes> brushes; // by section name in lower case
    bool allDialogs = false;
    std::string allDialogsName;
    std::map<HWND, SkinnedWindow> windows;
};

Kit& kit()
{
    static Kit k;
    return k;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

void record(SkinCall call)
{
    if (std::vector<SkinCall>* sink = callSink())
        sink->push_back(std::move(call));
}

void record(const char* function, HWND window = nullptr, LPCSTR text = nullptr)
{
    SkinCall call;
    call.function = function;
    call.window = window;
    call.text = text ? text : "";
    record(std::move(call));
}

bool excluded(HWND hwnd)
{
    return ::GetProp(hwnd, kExcludedProp) != nullptr;
}

const SkinSection* currentSection(const std::string& name)
{
    Kit& k = kit();
    return k.running && k.skin ? k.skin->section(name) : nullptr;
}

void freeBrushes()
{
    for (auto& [name, b] : kit().brushes) {
        ::DeleteObject(b.face);
        ::DeleteObject(b.control);
    }
    kit().brushes.clear();
}

HBRUSH colorsFor(const SkinSection& s, UINT msg, HDC dc, bool text)
{
    bool control = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    if (text)
        ::SetTextColor(dc, control ? s.colors.controlText : s.colors.text);
    ::SetBkColor(dc, control ? s.colors.controlFace : s.colors.face);
    const Brushes& b = kit().brushes[lower(s.name)];
    return control ? b.control : b.face;
}

void markWidgets(HWND hwnd, bool outside);

// A control whose owner answers its colours itself (a link, a label over a picture) is left
// out of the skin, style sheet included, so nothing paints over the owner's choice. Done once
// the paint that asked has ended: the style changes repaint the control.
void leaveToOwner(HWND item)
{
    if (excluded(item))
        return;
    ::SetProp(item, kExcludedProp, reinterpret_cast<HANDLE>(1));
    if (QWidget* w = mfc_internal::widgetOfWindow(item)) {
        QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            w,
            [guard, item] {
                if (guard && ::IsWindow(item))
                    markWidgets(item, true);
            },
            Qt::QueuedConnection);
    }
}

LRESULT CALLBACK skinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Kit& k = kit();
    auto it = k.windows.find(hwnd);
    if (it == k.windows.end())
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    WNDPROC old = it->second.oldProc;
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && wParam) {
        HWND item = lParam ? reinterpret_cast<HWND>(lParam) : hwnd;
        if (const SkinSection* s = sectionOf(item)) {
            // The window's own colours (a link's, a label over a picture) stay; only the
            // default answer becomes the skin's.
            HDC dc = reinterpret_cast<HDC>(wParam);
            COLORREF textBefore = ::GetTextColor(dc);
            LRESULT own = ::CallWindowProc(old, hwnd, msg, wParam, lParam);
            HBRUSH brush = reinterpret_cast<HBRUSH>(own);
            if (brush && brush != ::GetSysColorBrush(COLOR_BTNFACE)
                && brush != ::GetSysColorBrush(COLOR_WINDOW)) {
                if (item != hwnd)
                    leaveToOwner(item);
                return own;
            }
            return reinterpret_cast<LRESULT>(colorsFor(*s, msg, dc, ::GetTextColor(dc) == textBefore));
        }
    }
    if (msg == WM_NCDESTROY) {
        k.windows.erase(it);
        return ::CallWindowProc(old, hwnd, msg, wParam, lParam);
    }
    return ::CallWindowProc(old, hwnd, msg, wParam, lParam);
}

void setSkinProperty(QWidget* w, const char* value)
{
    if (w->property(kSkinProperty).toString() == value)
        return;
    w->setProperty(kSkinProperty, value);
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// The style sheets select widgets by the property: "1" skinned, "0" left out.
void markWidgets(HWND hwnd, bool outside)
{
    outside = outside || excluded(hwnd);
    if (QWidget* w = mfc_internal::widgetOfWindow(hwnd))
        setSkinProperty(w, outside ? "0" : "1");
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        markWidgets(c, outside);
}

// Gives the widgets of windows created later inside a skinned window the property.
class ChildWatcher : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded)
            if (auto* c = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                if (!c->property(kSkinProperty).isValid())
                    c->setProperty(kSkinProperty, "1");
        return QObject::eventFilter(watched, e);
    }
};

// Shows a skinned window as its state says now.
void refresh(HWND hwnd, SkinnedWindow& entry)
{
    QWidget* top = mfc_internal::widgetOfWindow(hwnd);
    const SkinSection* s = entry.on && !excluded(hwnd) ? currentSection(entry.name) : nullptr;
    if (top) {
        if (s) {
            markWidgets(hwnd, false);
            if (!entry.watched) {
                top->installEventFilter(new ChildWatcher(top));
                entry.watched = true;
            }
            top->setStyleSheet(QString::fromStdString(s->styleSheet));
        } else if (!top->styleSheet().isEmpty()) {
            top->setStyleSheet(QString());
        }
    }
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool skinWindow(HWND hwnd, const std::string& name, bool byHook)
{
    ::RemoveProp(hwnd, kExcludedProp);
    Kit& k = kit();
    auto [it, added] = k.windows.try_emplace(hwnd);
    SkinnedWindow& entry = it->second;
    if (added) {
        entry.oldProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&skinProc));
    }
    entry.name = name;
    entry.on = true;
    entry.byHook = byHook;
    refresh(hwnd, entry);
    return currentSection(name) != nullptr;
}

void refreshAll()
{
    Kit& k = kit();
    // A refresh may destroy nothing, but copy the keys all the same.
    std::vector<HWND> hwnds;
    for (auto& [hwnd, entry] : k.windows)
        hwnds.push_back(hwnd);
    for (HWND h : hwnds)
        if (auto it = k.windows.find(h); it != k.windows.end())
            refresh(h, it->second);
}

void onDialogCreated(HWND dialog)
{
    Kit& k = kit();
    if (k.running && k.allDialogs && !excluded(dialog))
        skinWindow(dialog, k.allDialogsName, true);
}

} // namespace

std::vector<SkinCall>*& callSink()
{
    static std::vector<SkinCall>* sink = nullptr;
    return sink;
}

const SkinSection* sectionOf(HWND hwnd)
{
    Kit& k = kit();
    if (!k.running || !::IsWindow(hwnd))
        return nullptr;
    for (HWND h = hwnd; h; h = ::GetAncestor(h, GA_PARENT)) {
        if (excluded(h))
            return nullptr;
        if (auto it = k.windows.find(h); it != k.windows.end())
            return it->second.on ? currentSection(it->second.name) : nullptr;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

} // namespace skin

using namespace skin;

BOOL SkinKitInit(HINSTANCE)
{
    record("SkinKitInit");
    kit().running = true;
    mfc_internal::setDialogCreatedHook(&onDialogCreated);
    return TRUE;
}

BOOL SkinKitExit()
{
    record("SkinKitExit");
    Kit& k = kit();
    if (!k.running)
        return FALSE;
    mfc_internal::setDialogCreatedHook(nullptr);
    k.allDialogs = false;
    for (auto& [hwnd, entry] : k.windows)
        entry.on = false;
    refreshAll();
    // The subclassed windows keep their entries: their procedure passes everything on.
    k.skin.reset();
    freeBrushes();
    k.running = false;
    return TRUE;
}

BOOL SkinLoadFile(LPCSTR path)
{
    record("SkinLoadFile", nullptr, path);
    Kit& k = kit();
    if (!k.running || !path)
        return FALSE;
    SkinFile file;
    const std::string local = platform::LocalPath(path);
    std::string why;
    int fileError = 0;
    if (!readSkinFile(local, &file, &why, &fileError)) {
        // A skin that is not there is no news (the program ships without it); one that is
        // there and cannot be used is said, once for each load, and the windows stay as they are.
        if (fileError != ENOENT) {
            const std::string reason = why.rfind(local + ": ", 0) == 0 ? why.substr(local.size() + 2) : why;
            AfxMessageBox(
                ("The skin file " + local + " cannot be used: " + reason + ".").c_str(), MB_ICONINFORMATION);
        }
        return FALSE;
    }
    freeBrushes();
    for (const SkinSection& s : file.sections)
        k.brushes[lower(s.name)]
            = Brushes { ::CreateSolidBrush(s.colors.face), ::CreateSolidBrush(s.colors.controlFace) };
    k.skin = std::move(file);
    refreshAll();
    return TRUE;
}

BOOL SkinApplyToWindow(HWND hwnd, LPCSTR skinName)
{
    record("SkinApplyToWindow", hwnd, skinName);
    if (!kit().running || !::IsWindow(hwnd) || !skinName)
        return FALSE;
    return skinWindow(hwnd, skinName, false);
}

BOOL SkinRemoveFromWindow(HWND hwnd)
{
    record("SkinRemoveFromWindow", hwnd);
    Kit& k = kit();
    if (!k.running || !::IsWindow(hwnd))
        return FALSE;
    ::SetProp(hwnd, kExcludedProp, reinterpret_cast<HANDLE>(1));
    if (auto it = k.windows.find(hwnd); it != k.windows.end()) {
        it->second.on = false;
        refresh(hwnd, it->second);
    } else {
        markWidgets(hwnd, true);
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return TRUE;
}

BOOL SkinApplyToAllDialogs(LPCSTR skinName)
{
    record("SkinApplyToAllDialogs", nullptr, skinName);
    Kit& k = kit();
    if (!k.running || !skinName)
        return FALSE;
    k.allDialogs = true;
    k.allDialogsName = skinName;
    return currentSection(skinName) != nullptr;
}

BOOL SkinRemoveFromAllDialogs()
{
    record("SkinRemoveFromAllDialogs");
    Kit& k = kit();
    if (!k.running)
        return FALSE;
    k.allDialogs = false;
    for (auto& [hwnd, entry] : k.windows)
        if (entry.byHook)
            entry.on = false;
    refreshAll();
    return TRUE;
}

BOOL SkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* rect)
{
    record({ "SkinTrackPopupMenu", owner, {}, menu, flags, x, y, rect != nullptr });
    Kit& k = kit();
    const SkinSection* s = sectionOf(owner);
    if (!s && k.allDialogs)
        s = currentSection(k.allDialogsName);
    if (!s && k.running && k.skin && !k.skin->sections.empty())
        s = &k.skin->sections.front();
    // Without a skin the menu is a plain one: the choice must reach the owner all the same.
    QString before = mfc_internal::popupMenuStyleSheet();
    if (s)
        mfc_internal::setPopupMenuStyleSheet(QString::fromStdString(s->styleSheet));
    BOOL result = ::TrackPopupMenu(menu, flags, x, y, 0, owner, rect);
    mfc_internal::setPopupMenuStyleSheet(before);
    return result;
}
