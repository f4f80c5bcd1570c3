// The drop-down menu kit: resource menus with toolbar pictures, the kit's settings, the
// shortcut search and the item measure.
#include "platform/mfc/BCMenu.h"
#include "platform/mfc/ResourceTables.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace
{

// Loads menus from resources, gives their items pictures cut from a toolbar strip, and answers
// shortcut and size queries. The settings are shared by all menus, and LoadToolbar reads them when
// it makes pictures, so later changes leave existing pictures as they are. LoadMenu must come
// before LoadToolbar, which needs a menu to attach to. Each loaded menu and its popups are counted
// in a shared map that IsMenu consults, and DestroyMenu takes them out again.
struct KitSettings {
    UINT drawMode = BCMenu::BCMENU_DRAWMODE_ORIGINAL;
    BOOL selectDisabled = TRUE;
    COLORREF background = RGB(192, 192, 192);
    int iconCx = 16, iconCy = 15;
};

KitSettings& kit()
{
    static KitSettings s;
    return s;
}

// Every menu handle (popups included) that a live BCMenu loaded, with a use count.
std::map<HMENU, int>& kitMenus()
{
    static std::map<HMENU, int> m;
    return m;
}

// The toolbar resource: version, width, height, count, then the button commands (0 for a
// separator), all 16-bit little-endian.
bool readToolbar(UINT id, int* w, int* h, std::vector<UINT>* commands)
{
    const mfc_res::Blob* b
        = mfc_res::findBlob(mfc_res::ResName { 241, nullptr }, mfc_res::ResName { id, nullptr });
    // The four header words take 8 bytes, so a shorter blob cannot be read.
    if (!b || b->size < 8)
        return false;
    auto word = [&](size_t at) { return (UINT)(b->data[at] | (b->data[at + 1] << 8)); };
    if (word(0) != 1)
        return false;
    *w = (int)word(2);
    *h = (int)word(4);
    UINT count = word(6);
    // Checked before the commands are read: three commands need 8 + 6 = 14 bytes.
    if (*w <= 0 || *h <= 0 || b->size < 8 + 2 * (size_t)count)
        return false;
    for (UINT i = 0; i < count; ++i)
        commands->push_back(word(8 + 2 * i));
    return true;
}

} // namespace

// Runs before the base destructor, while the handle is still there to take the tree out of the
// shared map.
BCMenu::~BCMenu()
{
    DestroyMenu();
}

void BCMenu::SetMenuDrawMode(UINT mode)
{
    kit().drawMode = mode;
}
UINT BCMenu::GetMenuDrawMode()
{
    return kit().drawMode;
}
void BCMenu::SetSelectDisableMode(BOOL select)
{
    kit().selectDisabled = select;
}
BOOL BCMenu::GetSelectDisableMode()
{
    return kit().selectDisabled;
}
void BCMenu::SetBitmapBackground(COLORREF color)
{
    kit().background = color;
}
COLORREF BCMenu::GetBitmapBackground()
{
    return kit().background;
}
void BCMenu::SetIconSize(int cx, int cy)
{
    kit().iconCx = cx;
    kit().iconCy = cy;
}
CSize BCMenu::GetIconSize()
{
    return CSize(kit().iconCx, kit().iconCy);
}

// Adds or drops one use of the menu and, recursively, of its popups. A handle registered twice
// stays known until its second removal. The walk asks the live menu for its popups, so removal
// must come before the menu is destroyed.
void BCMenu::registerTree(HMENU menu, bool add)
{
    if (!menu)
        return;
    auto& menus = kitMenus();
    if (add) {
        ++menus[menu];
    } else {
        auto it = menus.find(menu);
        if (it != menus.end() && --it->second <= 0)
            menus.erase(it);
    }
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i))
            registerTree(sub, add);
}

BOOL BCMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCE(id));
}

// The old menu goes first, so a failed load leaves the object without its former menu.
BOOL BCMenu::LoadMenu(LPCTSTR name)
{
    DestroyMenu();
    if (!CMenu::LoadMenu(name))
        return FALSE;
    registerTree(m_hMenu, true);
    return TRUE;
}

BOOL BCMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // The order matters: the tree is walked while it exists, and the pictures are deleted only
    // after the menu whose items use them.
    registerTree(m_hMenu, false);
    BOOL ok = CMenu::DestroyMenu();
    freeImages();
    return ok;
}

void BCMenu::freeImages()
{
    for (HBITMAP b : images_)
        ::DeleteObject(b);
    images_.clear();
}

// Needs a toolbar resource and a bitmap under the same id. Both are read before any item is
// changed, so a failure there leaves the menu as it was.
BOOL BCMenu::LoadToolbar(UINT id)
{
    if (!m_hMenu)
        return FALSE;
    int w = 0, h = 0;
    std::vector<UINT> commands;
    if (!readToolbar(id, &w, &h, &commands))
        return FALSE;
    CBitmap strip;
    if (!strip.LoadBitmap(id))
        return FALSE;
    BITMAP bm {};
    strip.GetBitmap(&bm);

    // A size of zero or less in the settings means the toolbar's own button size.
    const int cx = kit().iconCx > 0 ? kit().iconCx : w;
    const int cy = kit().iconCy > 0 ? kit().iconCy : h;
    const COLORREF key = kit().background;
    const COLORREF face = ::GetSysColor(COLOR_MENU);
    CDC src, dst;
    src.CreateCompatibleDC(nullptr);
    dst.CreateCompatibleDC(nullptr);
    CBitmap* oldSrc = src.SelectObject(&strip);
    int image = 0;
    for (UINT cmd : commands) {
        if (cmd == 0)
            continue;
        // Separators take no room in the strip, but a button the menu lacks does, so the count
        // advances before the menu is asked. With 16-pixel buttons, commands 101, 0, 102 start at
        // 0 and 16.
        int x = image++ * w;
        if (x + w > bm.bmWidth)
            break;
        if (::GetMenuState(m_hMenu, cmd, MF_BYCOMMAND) == (UINT)-1)
            continue;
        CBitmap* pic = new CBitmap;
        // Made compatible with src, which has the strip selected; a fresh memory DC would give a
        // monochrome bitmap.
        pic->CreateCompatibleBitmap(&src, cx, cy);
        CBitmap* oldDst = dst.SelectObject(pic);
        dst.StretchBlt(0, 0, cx, cy, &src, x, 0, w, h, SRCCOPY);
        // The key colour is "no picture": the menu's face shows there.
        for (int py = 0; py < cy; ++py)
            for (int px = 0; px < cx; ++px)
                if (dst.GetPixel(px, py) == key)
                    dst.SetPixel(px, py, face);
        dst.SelectObject(oldDst);
        // Detach keeps the bitmap alive when the wrapper is deleted; from here images_ owns it,
        // and freeImages deletes it.
        HBITMAP handle = static_cast<HBITMAP>(pic->Detach());
        delete pic;
        images_.push_back(handle);
        ::SetMenuItemBitmaps(m_hMenu, cmd, MF_BYCOMMAND, handle, nullptr);
    }
    // Takes the strip out of the DC before the destructors release both.
    src.SelectObject(oldSrc);
    return TRUE;
}

BOOL BCMenu::IsMenu(HMENU menu)
{
    return menu && kitMenus().count(menu) > 0;
}

// Compares the low byte of ch, ignoring case, with each item's mnemonic. A match returns the
// item's position in the low word, and 0 means none was found.
LRESULT BCMenu::FindKeyboardShortcut(UINT ch, UINT, CMenu* menu)
{
    if (!menu || !menu->m_hMenu)
        return 0;
    int key = std::tolower((int)(ch & 0xFF));
    int n = ::GetMenuItemCount(menu->m_hMenu);
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        ::GetMenuString(menu->m_hMenu, (UINT)i, text, (int)sizeof text, MF_BYPOSITION);
        for (const char* p = text; *p; ++p) {
            if (*p != '&')
                continue;
            // A doubled "&" is a literal one and is stepped over: in "Save && E&xit" the mnemonic
            // is x. The first single "&" settles the item.
            if (p[1] == '&') {
                ++p;
                continue;
            }
            if (std::tolower((unsigned char)p[1]) == key)
                return MAKELRESULT((WORD)i, MNC_EXECUTE);
            break;
        }
    }
    return 0;
}

void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis || !m_hMenu)
        return;
    char text[256] = {};
    ::GetMenuString(m_hMenu, mis->itemID, text, (int)sizeof text, MF_BYCOMMAND);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    std::string shown;
    // Measures the text as displayed: the first "&" of a pair is kept and the second dropped, and
    // a tab counts as a space.
    for (const char* p = text; *p; ++p)
        if (*p != '&' || p[1] == '&')
            shown += *p == '\t' ? ' ' : *p;
    CSize size = dc.GetTextExtent(shown.c_str(), (int)shown.size());
    dc.SelectObject(old);
    const int gap = 4;
    // With 16 by 15 icons and text of 50 by 13, the item is 16 + 12 + 50 = 78 wide and max(19, 17)
    // = 19 high.
    mis->itemWidth = (UINT)(kit().iconCx + 3 * gap + size.cx);
    mis->itemHeight = (UINT)std::max(kit().iconCy + gap, (int)size.cy + gap);
}
