// Menus, accelerator tables and toolbars.
#include "tools/rescomp/Rescomp_p.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"

#include <algorithm>
#include <cstring>

namespace rescomp::detail
{

// Collects the option words after a menu item or popup into MF_ flags. Commas are optional and may
// trail, and words may repeat, since the flags are ORed. The first token that is no option is left
// unread and ends the list, so a misspelt option is reported by menuItems, not here.
uint32_t Parser::menuOptions()
{
    uint32_t f = 0;
    for (;;) {
        accept(",");
        if (isWord("GRAYED"))
            f |= MF_GRAYED;
        else if (isWord("INACTIVE"))
            f |= MF_DISABLED;
        else if (isWord("CHECKED"))
            f |= MF_CHECKED;
        else if (isWord("MENUBARBREAK"))
            f |= MF_MENUBARBREAK;
        else if (isWord("MENUBREAK"))
            f |= MF_MENUBREAK;
        else if (isWord("HELP"))
            f |= MF_HELP;
        else
            return f;
        next();
    }
}

// Reads one BEGIN to END list and calls itself for each POPUP, so the nodes form a tree in script
// order. With ex set the fields after the text are numbers; otherwise an item takes an id and
// option words.
std::vector<MenuNode> Parser::menuItems(bool ex)
{
    std::vector<MenuNode> items;
    expectBegin();
    while (!isEnd()) {
        MenuNode n;
        if (isWord("MENUITEM")) {
            next();
            if (isWord("SEPARATOR")) {
                next();
                n.flags = MF_SEPARATOR;
            } else {
                n.text = stringArg();
                if (ex) {
                    // Fields may be left empty. For "Open", 100, , 8 the id is 100, the empty type
                    // is stepped over and 8, MF_CHECKED, is the state.
                    if (accept(","))
                        n.id = peek().kind == Tok::Punct && peek().text == "," ? 0 : (uint32_t)number();
                    if (accept(",")) {
                        // The type is masked to the separator bit and the state below to grayed
                        // and checked; other bits are dropped.
                        if (!isPunct(","))
                            n.flags |= (uint32_t)number() & MF_SEPARATOR;
                        if (accept(","))
                            n.flags |= (uint32_t)number() & (MF_GRAYED | MF_CHECKED);
                    }
                    // A separator without text keeps nothing but that flag, so a state given with
                    // it is cleared.
                    if (n.text.empty() && (n.flags & MF_SEPARATOR))
                        n.flags = MF_SEPARATOR;
                } else {
                    expect(",");
                    n.id = (uint32_t)number();
                    n.flags = menuOptions();
                }
            }
        } else if (isWord("POPUP")) {
            next();
            n.text = stringArg();
            if (ex) {
                // The numbers of a MENUEX popup are read and dropped. Testing for a comma or BEGIN
                // lets empty fields pass without a call to number.
                while (accept(","))
                    if (!isPunct(",") && !isBegin())
                        number();
            } else {
                n.flags = menuOptions();
            }
            // Added after the options, because the assignment from menuOptions would overwrite it.
            n.flags |= MF_POPUP;
            n.children = menuItems(ex);
        } else {
            fail("expected MENUITEM or POPUP");
        }
        items.push_back(std::move(n));
    }
    expectEnd();
    return items;
}

void Parser::menu(const Name& name, bool ex)
{
    MenuRes m;
    m.name = name;
    while (isWord("LANGUAGE") || isWord("CHARACTERISTICS") || isWord("VERSION")) {
        // Taken before next, which moves off the word. LANGUAGE has a second number, the other two
        // do not.
        bool lang = isWord("LANGUAGE");
        next();
        number();
        if (lang) {
            expect(",");
            number();
        }
    }
    m.items = menuItems(ex);
    script_.menus.push_back(std::move(m));
}

// Reads an accelerator table, where an entry is a key, a command id and optional words. Numeric
// keys and ids are cut to 16 bits.
void Parser::accelerators(const Name& name)
{
    AccelRes a;
    a.name = name;
    skipLoadOptions();
    expectBegin();
    while (!isEnd()) {
        uint16_t key = 0;
        uint8_t flags = 0;
        bool ascii = false;
        if (peek().kind == Tok::String) {
            std::string s = next().text;
            // "^C" gives 'C' - 'A' + 1 = 3, the control character; the case of the letter does not
            // matter.
            if (s.size() == 2 && s[0] == '^')
                key = (uint16_t)(toupper((unsigned char)s[1]) - 'A' + 1);
            else if (s.size() == 1)
                key = (uint8_t)s[0];
            else
                fail("bad accelerator key \"" + s + "\"");
            ascii = true;
        } else {
            key = (uint16_t)number();
        }
        expect(",");
        uint16_t cmd = (uint16_t)number();
        while (accept(",")) {
            std::string w = upper(peek().text);
            next();
            // ASCII sets nothing, since it is simply the absence of FVIRTKEY.
            if (w == "VIRTKEY")
                flags |= FVIRTKEY;
            else if (w == "ASCII")
                ;
            else if (w == "NOINVERT")
                flags |= FNOINVERT;
            else if (w == "SHIFT")
                flags |= FSHIFT;
            else if (w == "CONTROL")
                flags |= FCONTROL;
            else if (w == "ALT")
                flags |= FALT;
            else
                fail("unknown accelerator option " + w);
        }
        // Has to wait until the options are read, as VIRTKEY follows the key. Virtual key codes of
        // letters equal their upper-case ASCII codes, so "c" becomes 0x43.
        if (ascii && (flags & FVIRTKEY))
            key = (uint16_t)toupper(key);
        a.entries.push_back({ flags, key, cmd });
    }
    expectEnd();
    script_.accels.push_back(std::move(a));
}

// Builds the resource bytes directly. All fields are 16-bit: 1, width, height, item count, then
// the ids. With 16, 15, BUTTON 100 and SEPARATOR the words are 1, 16, 15, 2, 100, 0, twelve bytes
// in total.
void Parser::toolbar(const Name& name)
{
    skipLoadOptions();
    int w = number();
    expect(",");
    int h = number();
    std::vector<uint16_t> ids;
    expectBegin();
    while (!isEnd()) {
        if (isWord("BUTTON")) {
            next();
            ids.push_back((uint16_t)number());
        } else if (isWord("SEPARATOR")) {
            next();
            // A separator is stored as id 0 and counts as an item.
            ids.push_back(0);
        } else {
            fail("expected BUTTON or SEPARATOR");
        }
    }
    expectEnd();
    BlobRes b;
    b.type.id = 241;
    b.name = name;
    // Low byte first, whatever the host's byte order: 100 becomes 64 00 in hex.
    auto put = [&](uint16_t v) {
        b.data.push_back((unsigned char)(v & 0xFF));
        b.data.push_back((unsigned char)(v >> 8));
    };
    put(1);
    put((uint16_t)w);
    put((uint16_t)h);
    // The count precedes the ids in the data, which is why they are collected first.
    put((uint16_t)ids.size());
    for (auto id : ids)
        put(id);
    script_.blobs.push_back(std::move(b));
}

} // namespace rescomp::detail
