// Dialog templates and their controls.
#include "tools/rescomp/Rescomp_p.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"

#include <algorithm>
#include <cstring>

namespace rescomp::detail
{

// Reads one DIALOG or DIALOGEX statement, starting after that keyword: four comma-separated
// numbers and an optional fifth, then option statements in whatever order they come, then the
// controls between BEGIN and END. The result joins script_ once the closing END has been read, so
// a failure part way adds no dialog.
void Parser::dialog(const Name& name, bool ex)
{
    DialogRes d;
    d.name = name;
    d.ex = ex;
    skipLoadOptions();
    d.x = number();
    expect(",");
    d.y = number();
    expect(",");
    d.cx = number();
    expect(",");
    d.cy = number();
    if (accept(","))
        number(); // help id
    // Kept apart from d.style until the options end, because the final style depends on which of
    // STYLE, CAPTION and FONT appeared, and they may come in any order.
    bool styleGiven = false;
    bool caption = false;
    uint32_t styleValue = 0;
    for (;;) {
        if (isWord("STYLE")) {
            next();
            styleValue = style(0);
            styleGiven = true;
        } else if (isWord("EXSTYLE")) {
            next();
            d.exStyle = style(0);
        } else if (isWord("CAPTION")) {
            next();
            d.caption = stringArg();
            caption = true;
        } else if (isWord("FONT")) {
            next();
            d.pointSize = number();
            expect(",");
            d.face = stringArg();
            if (accept(",")) {
                d.weight = number();
                if (accept(",")) {
                    d.italic = number() != 0;
                    if (accept(","))
                        number(); // character set
                }
            }
        } else if (isWord("MENU")) {
            next();
            d.menu = resName();
        } else if (isWord("CLASS")) {
            next();
            d.windowClass = stringArg();
            d.hasClass = true;
        } else if (isWord("LANGUAGE")) {
            // The two language numbers are parsed and dropped, which still moves the reader past
            // them.
            next();
            number();
            expect(",");
            number();
        } else if (isWord("CHARACTERISTICS") || isWord("VERSION")) {
            next();
            number();
        } else {
            // The first token that is no option ends the header; expectBegin then rejects it
            // unless it opens the block.
            break;
        }
    }
    // An explicit STYLE replaces the default entirely, even when it is 0. Without one, and with a
    // CAPTION, the result is 0x80880000 | 0x00C00000 = 0x80C80000.
    d.style = styleGiven ? styleValue : (WS_POPUP | WS_BORDER | WS_SYSMENU);
    if (caption)
        d.style |= WS_CAPTION;
    // DS_SETFONT marks a template that carries font data, so it follows from a nonzero point size.
    if (d.pointSize)
        d.style |= DS_SETFONT;
    expectBegin();
    while (!isEnd())
        d.controls.push_back(control(ex));
    expectEnd();
    script_.dialogs.push_back(std::move(d));
}

// Turns one control statement into a Control. CONTROL names its class and style itself, ICON has
// an optional size, and the other keywords are looked up in kinds, which supplies class and
// default style. ex allows a help id after the extended style, which is read and dropped.
Control Parser::control(bool ex)
{
    // hasText tells whether a text argument comes before the id: LTEXT has one, EDITTEXT starts
    // with the id.
    struct Kind {
        const char* cls;
        uint32_t style;
        bool hasText;
    };
    // These styles lack WS_CHILD and WS_VISIBLE, which are added when the style is put together.
    // Keys must be upper case, since the keyword is converted before the lookup.
    static const std::map<std::string, Kind> kinds = {
        { "LTEXT", { "Static", SS_LEFT | WS_GROUP, true } },
        { "RTEXT", { "Static", SS_RIGHT | WS_GROUP, true } },
        { "CTEXT", { "Static", SS_CENTER | WS_GROUP, true } },
        { "PUSHBUTTON", { "Button", BS_PUSHBUTTON | WS_TABSTOP, true } },
        { "DEFPUSHBUTTON", { "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true } },
        { "PUSHBOX", { "Button", BS_PUSHBOX | WS_TABSTOP, true } },
        { "CHECKBOX", { "Button", BS_CHECKBOX | WS_TABSTOP, true } },
        { "AUTOCHECKBOX", { "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true } },
        { "RADIOBUTTON", { "Button", BS_RADIOBUTTON, true } },
        { "AUTORADIOBUTTON", { "Button", BS_AUTORADIOBUTTON, true } },
        { "STATE3", { "Button", BS_3STATE | WS_TABSTOP, true } },
        { "AUTO3STATE", { "Button", BS_AUTO3STATE | WS_TABSTOP, true } },
        { "GROUPBOX", { "Button", BS_GROUPBOX, true } },
        { "EDITTEXT", { "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false } },
        { "COMBOBOX", { "ComboBox", CBS_SIMPLE | WS_TABSTOP, false } },
        { "LISTBOX", { "ListBox", LBS_NOTIFY | WS_BORDER, false } },
        { "SCROLLBAR", { "ScrollBar", SBS_HORZ, false } },
    };
    Control c;
    if (peek().kind != Tok::Name)
        fail("expected a control statement");
    std::string kw = upper(next().text);
    const uint32_t childVisible = WS_CHILD | WS_VISIBLE;
    // The string test comes first because a macro holding a string is also in defines and would
    // otherwise be evaluated as a number. A name that is neither a macro nor a builtin is kept as
    // text; a macro set to 101 gives textId 101.
    auto textOrId = [&](Control& ctl) {
        if (peek().kind == Tok::String || isMacroString(peek())) {
            ctl.text = stringArg();
        } else if (peek().kind == Tok::Name && !pp_.defines.count(peek().text)
            && !builtins().count(peek().text)) {
            ctl.text = next().text; // image name
        } else {
            ctl.textId = (uint32_t)number();
            ctl.textIsId = true;
        }
    };
    // Reads the optional style and extended style that end a statement. Parsing starts from base,
    // so the script adds to the defaults and can remove one with NOT: for LTEXT, NOT WS_GROUP
    // leaves WS_CHILD | WS_VISIBLE.
    auto tail = [&](Control& ctl, uint32_t base) {
        ctl.style = base;
        if (accept(",")) {
            ctl.style = style(base);
            if (accept(",")) {
                ctl.exStyle = style(0);
                if (ex && accept(","))
                    number(); // help id
            }
        }
    };
    if (kw == "CONTROL") {
        textOrId(c);
        expect(",");
        c.id = number();
        expect(",");
        // A quoted class is taken as written, so custom window classes can be named. A bare word
        // must be a key of the map below, in any case.
        if (peek().kind == Tok::String || isMacroString(peek())) {
            c.className = stringArg();
        } else {
            static const std::map<std::string, std::string> classes
                = { { "BUTTON", "Button" }, { "EDIT", "Edit" }, { "STATIC", "Static" },
                      { "LISTBOX", "ListBox" }, { "SCROLLBAR", "ScrollBar" }, { "COMBOBOX", "ComboBox" } };
            auto k = classes.find(upper(peek().text));
            // The word is consumed after this test, so the error message shows the rejected one.
            if (peek().kind != Tok::Name || k == classes.end())
                fail("expected a control class");
            next();
            c.className = k->second;
        }
        expect(",");
        // No class default is added here: a CONTROL button gets WS_TABSTOP only if the script
        // names it.
        c.style = style(childVisible);
        expect(",");
        c.x = number();
        expect(",");
        c.y = number();
        expect(",");
        c.cx = number();
        expect(",");
        c.cy = number();
        if (accept(",")) {
            c.exStyle = style(0);
            if (ex && accept(","))
                number();
        }
        return c;
    }
    if (kw == "ICON") {
        c.className = "Static";
        textOrId(c);
        expect(",");
        c.id = number();
        expect(",");
        c.x = number();
        expect(",");
        c.y = number();
        // Set before the optional part, since tail runs only when a size is given.
        c.style = childVisible | SS_ICON;
        // A comma here commits to both sizes, and a style can follow only after them. Without it
        // cx and cy keep their initial values.
        if (accept(",")) {
            c.cx = number();
            expect(",");
            c.cy = number();
            tail(c, childVisible | SS_ICON);
        }
        return c;
    }
    auto k = kinds.find(kw);
    // fail throws, so k can be dereferenced from here on.
    if (k == kinds.end())
        fail("unknown control statement " + kw);
    c.className = k->second.cls;
    if (k->second.hasText) {
        textOrId(c);
        expect(",");
    }
    c.id = number();
    expect(",");
    c.x = number();
    expect(",");
    c.y = number();
    expect(",");
    c.cx = number();
    expect(",");
    c.cy = number();
    if (kw == "COMBOBOX") {
        // CBS_SIMPLE is the type only when the style names none: CBS_DROPDOWN stays a drop-down
        // (ORed with the default it would read as CBS_DROPDOWNLIST).
        tail(c, childVisible | (k->second.style & ~uint32_t(CBS_SIMPLE)));
        // The low two bits hold the type: 1 simple, 2 drop-down, 3 drop-down list. CBS_DROPDOWN
        // leaves 2 and is kept; WS_VSCROLL alone leaves 0 and becomes 1.
        if ((c.style & 3) == 0)
            c.style |= CBS_SIMPLE;
        return c;
    }
    tail(c, childVisible | k->second.style);
    return c;
}

} // namespace rescomp::detail
