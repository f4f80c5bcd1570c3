// Menus: handles over item lists shown with QMenu, TrackPopupMenu, the system menu and the
// class library's CMenu.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Menus_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Resources_p.h"
#include "platform/mfc/internal/Skin_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <deque>
#include <mutex>
#include <set>

using namespace mfc_internal;

namespace
{

struct MenuObj;

// One entry of a menu. It is copied by value into its menu's vector, so a pointer to it goes stale
// when that vector grows or loses an element.
struct MenuItem {
    UINT id = 0;
    UINT flags = 0; // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT...
    std::string text;
    // Set only for MF_POPUP items. Destroying the parent menu destroys this one too.
    MenuObj* sub = nullptr;
    HBITMAP image = nullptr; // SetMenuItemBitmaps: shown beside the text
};

// The address of this object is the HMENU value that callers hold.
struct MenuObj {
    std::vector<MenuItem> items;
};

// Wrappers made by CMenu::FromHandle, at most one per menu. An entry stays until destroyTree frees
// its menu, so repeated lookups of a live handle return the same pointer.
std::map<HMENU, CMenu*>& temporaries()
{
    static std::map<HMENU, CMenu*> m;
    return m;
}

// Every live menu: newMenu adds to it and destroyTree takes away. Handles are checked against this
// set.
std::set<MenuObj*>& menus()
{
    static std::set<MenuObj*> s;
    return s;
}

// Turns a handle into its menu, or null for a null or destroyed one. The pointer is only compared
// with the set, never dereferenced, so a stale handle can be tested.
MenuObj* obj(HMENU h)
{
    auto* m = reinterpret_cast<MenuObj*>(h);
    return menus().count(m) ? m : nullptr;
}

HMENU handle(MenuObj* m)
{
    return reinterpret_cast<HMENU>(m);
}

MenuObj* newMenu()
{
    auto* m = new MenuObj;
    menus().insert(m);
    return m;
}

// Frees a menu with all its popups, children first, and the temporary CMenu of each. A menu no
// longer in the set is skipped.
void destroyTree(MenuObj* m)
{
    if (!menus().count(m))
        return;
    for (auto& it : m->items)
        if (it.sub)
            destroyTree(it.sub);
    menus().erase(m);
    auto t = temporaries().find(handle(m));
    if (t != temporaries().end()) {
        // With the handle cleared, the CMenu destructor does not call DestroyMenu again for the
        // menu being freed here.
        t->second->m_hMenu = nullptr;
        delete t->second;
        temporaries().erase(t);
    }
    delete m;
}

// Finds an item by command (searching popups) or by position.
MenuItem* locate(MenuObj* m, UINT item, UINT flags, MenuObj** owner = nullptr, int* index = nullptr)
{
    // Lets callers pass the result of obj() straight in, so a bad handle ends as "item not found".
    if (!m)
        return nullptr;
    // A position counts in this menu only and separators count too; popups are not searched. The
    // owner and index are written only when an item is found.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = (int)item;
        return &m->items[item];
    }
    // Depth first in item order, so the first match wins when an id occurs twice. Popups and
    // separators never match by id, but a popup's own items are searched before the next sibling.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = m;
            if (index)
                *index = (int)i;
            return &it;
        }
        if (it.sub)
            if (MenuItem* f = locate(it.sub, item, flags, owner, index))
                return f;
    }
    return nullptr;
}

// Copies a resource's item table into a new menu, building each popup's children by recursion. A
// null text becomes an empty string.
MenuObj* fromResource(const mfc_res::MenuItem* items, int count)
{
    MenuObj* m = newMenu();
    for (int i = 0; i < count; ++i) {
        MenuItem it;
        it.id = items[i].id;
        it.flags = items[i].flags;
        it.text = items[i].text ? items[i].text : "";
        if (items[i].flags & MF_POPUP)
            it.sub = fromResource(items[i].children, items[i].childCount);
        m->items.push_back(it);
    }
    return m;
}

// Builds an item from the arguments of AppendMenu and its kin. The mask drops bits that only say
// how to find the item, such as MF_BYPOSITION, so they are not stored as state.
MenuItem makeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem it;
    it.flags = flags
        & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK
            | MF_HELP | MF_DEFAULT | MF_OWNERDRAW | MF_BITMAP);
    // The same argument is a menu handle for a popup and a command id otherwise. An invalid popup
    // handle leaves sub null.
    if (flags & MF_POPUP)
        it.sub = obj(reinterpret_cast<HMENU>(idOrPopup));
    else
        it.id = (UINT)idOrPopup;
    // For owner-drawn and bitmap items the text argument is not a string but application data or a
    // bitmap handle, so it must not be read as characters.
    if (text && !(flags & (MF_OWNERDRAW | MF_BITMAP)))
        it.text = text;
    return it;
}

// Answers waiting for TrackPopupMenu, which takes one from the front per call; when empty, the
// real menu is shown.
std::deque<UINT>& scriptedChoices()
{
    static std::deque<UINT> q;
    return q;
}

QString menuText(const std::string& t)
{
    QString s = qs(t.c_str());
    // "&File\tCtrl+F": the mnemonic stays (Qt knows it), the accelerator text is shown apart.
    return s.replace("&&", "\x01").replace("\x01", "&&");
}

// Fills a QMenu from the item list. Each item, separators included, must give exactly one action,
// because reportMenuSelect finds the item by the action's position.
void buildQMenu(QMenu* q, MenuObj* m, HWND owner, bool notify, int index)
{
    // Sent before the items are read, so what the owner enables, checks or adds in its handler
    // shows in this opening. The index is the popup's position in its parent.
    if (notify && owner)
        dispatch(owner, WM_INITMENUPOPUP, (WPARAM)handle(m), MAKELPARAM((WORD)index, 0));
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        QString text = menuText(it.text);
        QString shortcut;
        // "&Open\tCtrl+O" splits into "&Open" and "Ctrl+O". A popup shows only the first part; a
        // command gets both joined again by a tab, which Qt draws as a shortcut column.
        int tab = (int)text.indexOf('\t');
        if (tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        if (it.sub) {
            QMenu* sub = q->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            MenuObj* subObj = it.sub;
            if (notify && owner)
                reportMenuSelect(sub, handle(subObj), owner);
            // A submenu is filled each time it is about to open, not now, so its WM_INITMENUPOPUP
            // comes at that moment. The clear drops the actions of the previous opening, which
            // would otherwise pile up.
            QObject::connect(sub, &QMenu::aboutToShow, [sub, subObj, owner, notify, i] {
                sub->clear();
                buildQMenu(sub, subObj, owner, notify, (int)i);
            });
            continue;
        }
        QAction* a = q->addAction(tab >= 0 ? text + "\t" + shortcut : text);
        // The command id travels in the action's data; TrackPopupMenu and the menu bar read it
        // back from the chosen action.
        a->setData(QVariant((uint)it.id));
        if (it.image) {
            QImage img = qtImage(it.image);
            if (!img.isNull())
                a->setIcon(QIcon(QPixmap::fromImage(img)));
        }
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (it.flags & MF_DEFAULT) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
    }
}

} // namespace

// Gives the menu bar access to the filling code by handle. A handle that is no longer valid leaves
// the QMenu as it was.
void mfc_internal::fillQMenu(QMenu* q, HMENU menu, HWND owner, bool notify, int index)
{
    if (MenuObj* m = obj(menu))
        buildQMenu(q, m, owner, notify, index);
}

// Sends WM_MENUSELECT to the owner as the highlight moves over the items of this QMenu.
void mfc_internal::reportMenuSelect(QMenu* q, HMENU menu, HWND owner)
{
    QObject::connect(q, &QMenu::hovered, q, [q, menu, owner](QAction* a) {
        // Menu and owner are looked up at each hover, since either may have been destroyed after
        // the connection was made.
        MenuObj* m = obj(menu);
        if (!m || !find(owner))
            return;
        int pos = (int)q->actions().indexOf(a);
        // Qt's actions follow the items one to one (separators included).
        if (pos < 0 || pos >= (int)m->items.size())
            return;
        const MenuItem& it = m->items[(size_t)pos];
        UINT flags
            = MF_HILITE | (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR));
        // A submenu is reported by its position, a command by its id; MF_POPUP in the flags tells
        // the handler which it got.
        UINT id = it.sub ? (UINT)pos : it.id;
        dispatch(owner, WM_MENUSELECT, MAKEWPARAM((WORD)id, (WORD)flags), (LPARAM)menu);
    });
}

namespace
{

// Whether a user could choose this command: it must exist in the menu or its popups and be neither
// grayed nor disabled.
bool selectable(MenuObj* m, UINT id)
{
    MenuItem* it = locate(m, id, MF_BYCOMMAND);
    return it && !(it->flags & (MF_GRAYED | MF_DISABLED));
}

} // namespace

// Replaces any choices left over from an earlier script.
void mfc_testing::scriptMenuChoices(const std::vector<UINT>& commands)
{
    scriptedChoices().assign(commands.begin(), commands.end());
}

HMENU CreateMenu()
{
    return handle(newMenu());
}
HMENU CreatePopupMenu()
{
    return handle(newMenu());
}

// Destroys the popups below it as well. Returns FALSE for a handle that is not a live menu, so a
// second call does nothing.
BOOL DestroyMenu(HMENU menu)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    destroyTree(m);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return obj(menu) != nullptr;
}

// The menu keeps only the bitmap handle and reads the picture when it is built for showing, so the
// bitmap must live that long. Passing null for both removes the picture.
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    MenuItem* it = locate(obj(menu), item, flags);
    if (!it)
        return FALSE;
    // One picture per item here: the unchecked one, else the checked one.
    it->image = unchecked ? unchecked : checked;
    return TRUE;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    const mfc_res::Menu* res = mfc_res::findMenu(resName(name));
    if (!res)
        return nullptr;
    return handle(fromResource(res->items, res->itemCount));
}

// Null for a position out of range and for an item that is not a popup.
HMENU GetSubMenu(HMENU menu, int pos)
{
    MenuObj* m = obj(menu);
    if (!m || pos < 0 || pos >= (int)m->items.size())
        return nullptr;
    return handle(m->items[(size_t)pos].sub);
}

// Returns -1 for an invalid menu, so a loop from 0 up to the count simply does not run.
int GetMenuItemCount(HMENU menu)
{
    MenuObj* m = obj(menu);
    return m ? (int)m->items.size() : -1;
}

// Popups have no command id and give -1, as does a position out of range; a separator gives its
// stored id.
UINT GetMenuItemID(HMENU menu, int pos)
{
    MenuObj* m = obj(menu);
    if (!m || pos < 0 || pos >= (int)m->items.size())
        return (UINT)-1;
    const MenuItem& it = m->items[(size_t)pos];
    return it.sub ? (UINT)-1 : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = locate(obj(menu), item, flags);
    if (!it)
        return (UINT)-1;
    UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_DEFAULT);
    // For a popup the low byte holds the flags and the next byte the item count: a grayed popup
    // with 3 items gives 0x0311. A count of 8 sets the same bit as MF_SEPARATOR, so callers should
    // test for a submenu first.
    if (it->sub)
        s = (s & 0xFF) | ((UINT)it->sub->items.size() << 8);
    return s;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buf, int max, UINT flags)
{
    MenuItem* it = locate(obj(menu), item, flags);
    if (!it)
        return 0;
    // Without a buffer the result is the full length, not counting the terminator; CMenu uses this
    // to size its string.
    if (!buf || max <= 0)
        return (int)it->text.size();
    // One place is kept for the terminator: "Restore" with max 5 copies "Rest" and returns 4.
    int n = std::min((int)it->text.size(), max - 1);
    memcpy(buf, it->text.data(), (size_t)n);
    buf[n] = '\0';
    return n;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    m->items.push_back(makeItem(flags, idOrPopup, text));
    return TRUE;
}

// Inserts before the item found. By command that item may sit in a nested popup, and the new one
// then goes into that popup, which is why locate reports the owner.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    MenuObj* owner = m;
    int index = (int)m->items.size();
    // Position -1 appends to the menu itself. A position past the end appends too, while an
    // unknown command id fails.
    if (position != (UINT)-1) {
        if (!locate(m, position, flags, &owner, &index)) {
            if (!(flags & MF_BYPOSITION))
                return FALSE;
            owner = m;
            index = (int)m->items.size();
        }
    }
    owner->items.insert(owner->items.begin() + index, makeItem(flags, idOrPopup, text));
    return TRUE;
}

// Replaces the whole item, so state not passed in flags is lost, along with its picture. A submenu
// it held is detached, not destroyed.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem* it = locate(obj(menu), position, flags);
    if (!it)
        return FALSE;
    *it = makeItem(flags, idOrPopup, text);
    return TRUE;
}

// Takes the item out but leaves its submenu alive, so a handle to that submenu stays valid and its
// owner must destroy it; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    MenuObj* owner = nullptr;
    int index = -1;
    if (!locate(obj(menu), position, flags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    MenuObj* owner = nullptr;
    int index = -1;
    MenuItem* it = locate(obj(menu), position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // The submenu goes first, while the item still points to it; erasing the item alone would not
    // free it.
    if (it->sub)
        destroyTree(it->sub);
    owner->items.erase(owner->items.begin() + index);
    return TRUE;
}

// Returns the earlier grayed and disabled bits, or -1 if there is no such item. MF_ENABLED is
// zero, so passing it just clears both bits.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    MenuItem* it = locate(obj(menu), item, enable & MF_BYPOSITION);
    if (!it)
        return (UINT)-1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Same pattern as EnableMenuItem for the check mark: the result is the earlier MF_CHECKED bit, or
// -1 when nothing was found.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    MenuItem* it = locate(obj(menu), item, check & MF_BYPOSITION);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// With first 10, last 12 and check 11, items 10 and 12 lose their mark and 11 gets it. Both ends
// are included, and ids missing from the menu are skipped.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    for (UINT i = first; i <= last; ++i)
        if (MenuItem* it = locate(m, i, flags))
            it->flags = (it->flags & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0);
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    for (auto& it : m->items)
        it.flags &= ~MF_DEFAULT;
    // Item -1 means no default, so clearing the old one was all there was to do.
    if (item == (UINT)-1)
        return TRUE;
    MenuItem* it = locate(m, item, byPosition ? MF_BYPOSITION : 0);
    if (!it)
        return FALSE;
    it->flags |= MF_DEFAULT;
    return TRUE;
}

// Shows the menu at a screen point and waits for the choice. With TPM_RETURNCMD the command id is
// the result, 0 when dismissed; otherwise the owner gets WM_COMMAND and the result is TRUE even on
// dismissal.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    MenuObj* m = obj(menu);
    if (!m)
        return FALSE;
    // TPM_NONOTIFY silences WM_INITMENUPOPUP and WM_MENUSELECT only; the WM_COMMAND of a choice is
    // still sent.
    bool notify = !(flags & TPM_NONOTIFY);
    UINT chosen = 0;
    if (!scriptedChoices().empty()) {
        // The owner is told before the choice is checked, so items it enables or grays in its
        // handler count, as they would in a shown menu.
        if (notify && owner)
            dispatch(owner, WM_INITMENUPOPUP, (WPARAM)menu, 0);
        chosen = scriptedChoices().front();
        scriptedChoices().pop_front();
        if (chosen && !selectable(m, chosen))
            chosen = 0;
    } else {
        QMenu q;
        if (!popupMenuStyleSheet().isEmpty())
            q.setStyleSheet(popupMenuStyleSheet());
        if (notify && owner)
            reportMenuSelect(&q, menu, owner);
        buildQMenu(&q, m, owner, notify, 0);
        // The size hint depends on the items and the style sheet, so both are set by now. For x
        // 500 and a width of 120, right alignment starts the menu at 380 and centring at 440.
        QPoint at(x, y);
        if (flags & TPM_RIGHTALIGN)
            at.rx() -= q.sizeHint().width();
        else if (flags & TPM_CENTERALIGN)
            at.rx() -= q.sizeHint().width() / 2;
        if (flags & TPM_BOTTOMALIGN)
            at.ry() -= q.sizeHint().height();
        else if (flags & TPM_VCENTERALIGN)
            at.ry() -= q.sizeHint().height() / 2;
        // Keys typed behind a choice wait for its command.
        bool held = false;
        // Fires while exec is still running, so keys are held from the moment of choice. The flag
        // makes sure they are held only once per menu.
        QObject::connect(&q, &QMenu::triggered, &q, [&held] {
            if (!held)
                holdKeysForCommand();
            held = true;
        });
        QAction* a = q.exec(at);
        chosen = a ? a->data().toUInt() : 0;
        if (held) {
            // The caller runs a returned command before the event loop goes on.
            const bool post = chosen && owner && !(flags & TPM_RETURNCMD);
            // Called for every hold, even when there is no message to send. The owner is looked up
            // again when the command runs, as the window may be gone by then.
            runHeldCommand([post, owner, chosen] {
                if (post && find(owner))
                    dispatch(owner, WM_COMMAND, MAKEWPARAM((WORD)chosen, 0), 0);
            });
            return (flags & TPM_RETURNCMD) ? (BOOL)chosen : TRUE;
        }
    }
    if (flags & TPM_RETURNCMD)
        return (BOOL)chosen;
    // Reached without a return code only by a scripted choice or a dismissed menu; the scripted
    // command is posted, not sent directly.
    if (chosen && owner)
        postMessage(owner, WM_COMMAND, MAKEWPARAM((WORD)chosen, 0), 0);
    return TRUE;
}

// Null for child windows, which have no menu bar.
HMENU GetMenu(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// The earlier menu is not destroyed and stays the caller's. A null menu removes the bar.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = find(hwnd);
    if (!w || (w->style & WS_CHILD))
        return FALSE;
    w->menu = menu;
    updateMenuBar(hwnd);
    return TRUE;
}

// Functions such as AppendMenu change only the item list, so this is the call that brings a
// changed top level to the screen.
BOOL DrawMenuBar(HWND hwnd)
{
    if (!find(hwnd))
        return FALSE;
    updateMenuBar(hwnd);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    // Drops the window's copy with all changes made to it; the next call without revert builds a
    // default one again.
    if (revert) {
        if (w->systemMenu)
            DestroyMenu(w->systemMenu);
        w->systemMenu = nullptr;
        return nullptr;
    }
    // Built at first request and kept in the window record, so items a program adds remain. The
    // window's styles at that moment decide which size commands appear.
    if (!w->systemMenu) {
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        if (w->style & WS_THICKFRAME)
            AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        if (w->style & WS_MINIMIZEBOX)
            AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        if (w->style & WS_MAXIMIZEBOX)
            AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        EnableMenuItem(m, SC_RESTORE, MF_GRAYED);
        w->systemMenu = m;
    }
    return w->systemMenu;
}

namespace mfc_internal
{
// Alt+Space on a window with a system menu opens it; a choice arrives as WM_SYSCOMMAND.
bool showSystemMenu(HWND hwnd)
{
    Window* w = find(hwnd);
    // Climbs from a focused child control to the top-level window that has the system menu.
    while (w && (w->style & WS_CHILD))
        w = find(w->parent);
    if (!w || !(w->style & WS_SYSMENU) || !w->widget)
        return false;
    HMENU m = GetSystemMenu(w->hwnd, FALSE);
    QPoint at = w->widget->mapToGlobal(QPoint(0, 0));
    // The id is taken as the return value so that it can go out as WM_SYSCOMMAND, where a normal
    // popup would send WM_COMMAND.
    UINT id = (UINT)TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, at.x(), at.y(), 0, w->hwnd, nullptr);
    if (id)
        dispatch(w->hwnd, WM_SYSCOMMAND, id, 0);
    return true;
}
} // namespace mfc_internal

// ---- CMenu ----

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu()
    : m_hMenu(nullptr)
{
}

CMenu::~CMenu()
{
    // A CMenu owns the menu it created or loaded; temporary ones from FromHandle do not.
    if (m_hMenu && !IsTemporary(this))
        ::DestroyMenu(m_hMenu);
}

// Compares the object, not just the handle: an owning CMenu and a temporary one may wrap the same
// menu, and only the one in the table is temporary.
bool CMenu::IsTemporary(const CMenu* m)
{
    auto it = temporaries().find(m->m_hMenu);
    return it != temporaries().end() && it->second == m;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu || !obj(menu))
        return nullptr;
    // Indexing creates a null entry for a menu not seen before, and the reference then fills that
    // entry in place.
    CMenu*& t = temporaries()[menu];
    if (!t) {
        t = new CMenu;
        t->m_hMenu = menu;
    }
    return t;
}

// Refuses a second menu while one is held, and any handle that is not a live menu. That is how a
// LoadMenu with an unknown resource ends in FALSE.
BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu || !obj(menu))
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// Hands the menu to the caller, who must now destroy it; the destructor then has nothing to free.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::LoadMenu(LPCTSTR name)
{
    return Attach(::LoadMenu(nullptr, name));
}
BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(id)));
}
BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detached first so that no handle to a freed menu remains. If this object is the menu's
    // temporary wrapper, the call deletes it, so no member may be touched afterwards.
    BOOL r = ::DestroyMenu(Detach());
    return r;
}
// The result is a temporary wrapper that goes away with the submenu; null if the item has none.
CMenu* CMenu::GetSubMenu(int pos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, pos));
}
// An invalid menu's -1 becomes the largest UINT here, so compare with (UINT)-1 before using it as
// a loop limit.
UINT CMenu::GetMenuItemCount() const
{
    return (UINT)::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int pos) const
{
    return ::GetMenuItemID(m_hMenu, pos);
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    return ::GetMenuState(m_hMenu, id, flags);
}
int CMenu::GetMenuString(UINT id, LPTSTR buf, int max, UINT flags) const
{
    return ::GetMenuString(m_hMenu, id, buf, max, flags);
}
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The first call only measures, the second copies into a buffer of that length plus the
    // terminator. An item that is not found leaves the string empty.
    int n = ::GetMenuString(m_hMenu, id, nullptr, 0, flags);
    ::GetMenuString(m_hMenu, id, text.GetBufferSetLength(n), n + 1, flags);
    text.ReleaseBuffer();
    return text.GetLength();
}
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    return ::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}
UINT CMenu::EnableMenuItem(UINT id, UINT enable)
{
    return ::EnableMenuItem(m_hMenu, id, enable);
}
UINT CMenu::CheckMenuItem(UINT id, UINT check)
{
    return (UINT)::CheckMenuItem(m_hMenu, id, check);
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
}
// Without an owner no messages are sent, so TPM_RETURNCMD is then the way to learn the choice.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

CMenu* mfc_internal::menuFromHandle(HMENU menu)
{
    return CMenu::FromHandle(menu);
}
