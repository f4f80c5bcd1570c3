// The resource compiler: preprocessing, tokens, the parser of the resource-script subset and
// the generator of the tables.
#include "tools/rescomp/Rescomp.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- built-in names

const std::map<std::string, uint32_t>& builtins()
{
#define C(n)                                                                                                 \
    {                                                                                                        \
#n, (uint32_t)(n)                                                                                    \
    }
    static const std::map<std::string, uint32_t> table = {
        C(WS_OVERLAPPED),
        C(WS_POPUP),
        C(WS_CHILD),
        C(WS_MINIMIZE),
        C(WS_VISIBLE),
        C(WS_DISABLED),
        C(WS_CLIPSIBLINGS),
        C(WS_CLIPCHILDREN),
        C(WS_MAXIMIZE),
        C(WS_CAPTION),
        C(WS_BORDER),
        C(WS_DLGFRAME),
        C(WS_VSCROLL),
        C(WS_HSCROLL),
        C(WS_SYSMENU),
        C(WS_THICKFRAME),
        C(WS_GROUP),
        C(WS_TABSTOP),
        C(WS_MINIMIZEBOX),
        C(WS_MAXIMIZEBOX),
        C(WS_TILED),
        C(WS_ICONIC),
        C(WS_SIZEBOX),
        C(WS_OVERLAPPEDWINDOW),
        C(WS_POPUPWINDOW),
        C(WS_CHILDWINDOW),
        C(WS_EX_DLGMODALFRAME),
        C(WS_EX_NOPARENTNOTIFY),
        C(WS_EX_TOPMOST),
        C(WS_EX_ACCEPTFILES),
        C(WS_EX_TRANSPARENT),
        C(WS_EX_TOOLWINDOW),
        C(WS_EX_WINDOWEDGE),
        C(WS_EX_CLIENTEDGE),
        C(WS_EX_CONTEXTHELP),
        C(WS_EX_RIGHT),
        C(WS_EX_LEFT),
        C(WS_EX_RTLREADING),
        C(WS_EX_LEFTSCROLLBAR),
        C(WS_EX_CONTROLPARENT),
        C(WS_EX_STATICEDGE),
        C(WS_EX_APPWINDOW),
        C(WS_EX_NOACTIVATE),
        C(DS_ABSALIGN),
        C(DS_SYSMODAL),
        C(DS_LOCALEDIT),
        C(DS_SETFONT),
        C(DS_MODALFRAME),
        C(DS_NOIDLEMSG),
        C(DS_SETFOREGROUND),
        C(DS_3DLOOK),
        C(DS_FIXEDSYS),
        C(DS_NOFAILCREATE),
        C(DS_CONTROL),
        C(DS_CENTER),
        C(DS_CENTERMOUSE),
        C(DS_CONTEXTHELP),
        C(DS_SHELLFONT),
        C(BS_PUSHBUTTON),
        C(BS_DEFPUSHBUTTON),
        C(BS_CHECKBOX),
        C(BS_AUTOCHECKBOX),
        C(BS_RADIOBUTTON),
        C(BS_3STATE),
        C(BS_AUTO3STATE),
        C(BS_GROUPBOX),
        C(BS_USERBUTTON),
        C(BS_AUTORADIOBUTTON),
        C(BS_PUSHBOX),
        C(BS_OWNERDRAW),
        C(BS_TYPEMASK),
        C(BS_LEFTTEXT),
        C(BS_TEXT),
        C(BS_ICON),
        C(BS_BITMAP),
        C(BS_LEFT),
        C(BS_RIGHT),
        C(BS_CENTER),
        C(BS_TOP),
        C(BS_BOTTOM),
        C(BS_VCENTER),
        C(BS_PUSHLIKE),
        C(BS_MULTILINE),
        C(BS_NOTIFY),
        C(BS_FLAT),
        C(SS_LEFT),
        C(SS_CENTER),
        C(SS_RIGHT),
        C(SS_ICON),
        C(SS_BLACKRECT),
        C(SS_GRAYRECT),
        C(SS_WHITERECT),
        C(SS_BLACKFRAME),
        C(SS_GRAYFRAME),
        C(SS_WHITEFRAME),
        C(SS_USERITEM),
        C(SS_SIMPLE),
        C(SS_LEFTNOWORDWRAP),
        C(SS_OWNERDRAW),
        C(SS_BITMAP),
        C(SS_ENHMETAFILE),
        C(SS_ETCHEDHORZ),
        C(SS_ETCHEDVERT),
        C(SS_ETCHEDFRAME),
        C(SS_TYPEMASK),
        C(SS_NOPREFIX),
        C(SS_NOTIFY),
        C(SS_CENTERIMAGE),
        C(SS_RIGHTJUST),
        C(SS_REALSIZEIMAGE),
        C(SS_SUNKEN),
        C(SS_ENDELLIPSIS),
        C(SS_PATHELLIPSIS),
        C(SS_WORDELLIPSIS),
        C(ES_LEFT),
        C(ES_CENTER),
        C(ES_RIGHT),
        C(ES_MULTILINE),
        C(ES_UPPERCASE),
        C(ES_LOWERCASE),
        C(ES_PASSWORD),
        C(ES_AUTOVSCROLL),
        C(ES_AUTOHSCROLL),
        C(ES_NOHIDESEL),
        C(ES_OEMCONVERT),
        C(ES_READONLY),
        C(ES_WANTRETURN),
        C(ES_NUMBER),
        C(CBS_SIMPLE),
        C(CBS_DROPDOWN),
        C(CBS_DROPDOWNLIST),
        C(CBS_OWNERDRAWFIXED),
        C(CBS_OWNERDRAWVARIABLE),
        C(CBS_AUTOHSCROLL),
        C(CBS_OEMCONVERT),
        C(CBS_SORT),
        C(CBS_HASSTRINGS),
        C(CBS_NOINTEGRALHEIGHT),
        C(CBS_DISABLENOSCROLL),
        C(CBS_UPPERCASE),
        C(CBS_LOWERCASE),
        C(LBS_NOTIFY),
        C(LBS_SORT),
        C(LBS_NOREDRAW),
        C(LBS_MULTIPLESEL),
        C(LBS_OWNERDRAWFIXED),
        C(LBS_OWNERDRAWVARIABLE),
        C(LBS_HASSTRINGS),
        C(LBS_USETABSTOPS),
        C(LBS_NOINTEGRALHEIGHT),
        C(LBS_MULTICOLUMN),
        C(LBS_WANTKEYBOARDINPUT),
        C(LBS_EXTENDEDSEL),
        C(LBS_DISABLENOSCROLL),
        C(LBS_NOSEL),
        C(LBS_STANDARD),
        C(SBS_HORZ),
        C(SBS_VERT),
        C(PBS_SMOOTH),
        C(PBS_VERTICAL),
        C(TTS_ALWAYSTIP),
        C(TTS_NOPREFIX),
        C(TTS_BALLOON),
        C(UDS_WRAP),
        C(UDS_SETBUDDYINT),
        C(UDS_ALIGNRIGHT),
        C(UDS_ALIGNLEFT),
        C(UDS_AUTOBUDDY),
        C(UDS_ARROWKEYS),
        C(UDS_HORZ),
        C(UDS_NOTHOUSANDS),
        C(TBS_AUTOTICKS),
        C(TBS_VERT),
        C(TBS_HORZ),
        C(TBS_NOTICKS),
        C(TCS_TABS),
        C(TCS_BUTTONS),
        C(TCS_BOTTOM),
        C(LVS_ICON),
        C(LVS_REPORT),
        C(LVS_SMALLICON),
        C(LVS_LIST),
        C(LVS_TYPEMASK),
        C(LVS_SINGLESEL),
        C(LVS_SHOWSELALWAYS),
        C(LVS_SORTASCENDING),
        C(LVS_SORTDESCENDING),
        C(LVS_SHAREIMAGELISTS),
        C(LVS_NOLABELWRAP),
        C(LVS_AUTOARRANGE),
        C(LVS_EDITLABELS),
        C(LVS_OWNERDATA),
        C(LVS_NOSCROLL),
        C(LVS_ALIGNTOP),
        C(LVS_ALIGNLEFT),
        C(LVS_OWNERDRAWFIXED),
        C(LVS_NOCOLUMNHEADER),
        C(LVS_NOSORTHEADER),
        C(TVS_HASBUTTONS),
        C(TVS_HASLINES),
        C(TVS_LINESATROOT),
        C(TVS_EDITLABELS),
        C(TVS_DISABLEDRAGDROP),
        C(TVS_SHOWSELALWAYS),
        C(TVS_CHECKBOXES),
        C(TVS_TRACKSELECT),
        C(TVS_SINGLEEXPAND),
        C(TVS_FULLROWSELECT),
        C(IDOK),
        C(IDCANCEL),
        C(IDABORT),
        C(IDRETRY),
        C(IDIGNORE),
        C(IDYES),
        C(IDNO),
        C(IDCLOSE),
        C(IDHELP),
        C(IDC_STATIC),
        C(VK_LBUTTON),
        C(VK_RBUTTON),
        C(VK_CANCEL),
        C(VK_MBUTTON),
        C(VK_BACK),
        C(VK_TAB),
        C(VK_CLEAR),
        C(VK_RETURN),
        C(VK_SHIFT),
        C(VK_CONTROL),
        C(VK_MENU),
        C(VK_PAUSE),
        C(VK_CAPITAL),
        C(VK_ESCAPE),
        C(VK_SPACE),
        C(VK_PRIOR),
        C(VK_NEXT),
        C(VK_END),
        C(VK_HOME),
        C(VK_LEFT),
        C(VK_UP),
        C(VK_RIGHT),
        C(VK_DOWN),
        C(VK_SELECT),
        C(VK_PRINT),
        C(VK_SNAPSHOT),
        C(VK_INSERT),
        C(VK_DELETE),
        C(VK_HELP),
        C(VK_NUMPAD0),
        C(VK_MULTIPLY),
        C(VK_ADD),
        C(VK_SUBTRACT),
        C(VK_DECIMAL),
        C(VK_DIVIDE),
        C(VK_F1),
        C(VK_F2),
        C(VK_F3),
        C(VK_F4),
        C(VK_F5),
        C(VK_F6),
        C(VK_F7),
        C(VK_F8),
        C(VK_F9),
        C(VK_F10),
        C(VK_F11),
        C(VK_F12),
        C(VK_NUMLOCK),
        C(VK_SCROLL),
        // The class library's standard command and string ids.
        { "ID_SEPARATOR", 0 },
        { "ID_FILE_NEW", 0xE100 },
        { "ID_FILE_OPEN", 0xE101 },
        { "ID_FILE_CLOSE", 0xE102 },
        { "ID_FILE_SAVE", 0xE103 },
        { "ID_FILE_SAVE_AS", 0xE104 },
        { "ID_FILE_PAGE_SETUP", 0xE105 },
        { "ID_FILE_PRINT_SETUP", 0xE106 },
        { "ID_FILE_PRINT", 0xE107 },
        { "ID_FILE_PRINT_DIRECT", 0xE108 },
        { "ID_FILE_PRINT_PREVIEW", 0xE109 },
        { "ID_FILE_MRU_FILE1", 0xE110 },
        { "ID_FILE_MRU_FIRST", 0xE110 },
        { "ID_FILE_MRU_LAST", 0xE11F },
        { "ID_EDIT_CLEAR", 0xE120 },
        { "ID_EDIT_CLEAR_ALL", 0xE121 },
        { "ID_EDIT_COPY", 0xE122 },
        { "ID_EDIT_CUT", 0xE123 },
        { "ID_EDIT_FIND", 0xE124 },
        { "ID_EDIT_PASTE", 0xE125 },
        { "ID_EDIT_REPEAT", 0xE128 },
        { "ID_EDIT_REPLACE", 0xE129 },
        { "ID_EDIT_SELECT_ALL", 0xE12A },
        { "ID_EDIT_UNDO", 0xE12B },
        { "ID_EDIT_REDO", 0xE12C },
        { "ID_WINDOW_NEW", 0xE130 },
        { "ID_APP_ABOUT", 0xE140 },
        { "ID_APP_EXIT", 0xE141 },
        { "ID_HELP_INDEX", 0xE142 },
        { "ID_HELP_FINDER", 0xE143 },
        { "ID_HELP_USING", 0xE144 },
        { "ID_CONTEXT_HELP", 0xE145 },
        { "ID_HELP", 0xE146 },
        { "ID_DEFAULT_HELP", 0xE147 },
        { "ID_NEXT_PANE", 0xE150 },
        { "ID_PREV_PANE", 0xE151 },
        { "ID_VIEW_TOOLBAR", 0xE800 },
        { "ID_VIEW_STATUS_BAR", 0xE801 },
        { "ID_INDICATOR_EXT", 0xE700 },
        { "ID_INDICATOR_CAPS", 0xE701 },
        { "ID_INDICATOR_NUM", 0xE702 },
        { "ID_INDICATOR_SCRL", 0xE703 },
        { "ID_INDICATOR_OVR", 0xE704 },
        { "ID_INDICATOR_REC", 0xE705 },
        { "AFX_IDS_APP_TITLE", 0xE000 },
        { "AFX_IDS_IDLEMESSAGE", 0xE001 },
        { "AFX_IDS_HELPMODEMESSAGE", 0xE002 },
        { "AFX_IDW_STATUS_BAR", 0xE801 },
        { "AFX_IDW_TOOLBAR", 0xE800 },
        { "AFX_IDW_PANE_FIRST", 0xE900 },
        { "IDR_MAINFRAME", 128 },
    };
#undef C
    return table;
}

const std::map<std::string, std::string>& builtinStrings()
{
    static const std::map<std::string, std::string> table = {
        { "WC_LISTVIEW", "SysListView32" },
        { "WC_TREEVIEW", "SysTreeView32" },
        { "PROGRESS_CLASS", "msctls_progress32" },
        { "TOOLTIPS_CLASS", "tooltips_class32" },
        { "UPDOWN_CLASS", "msctls_updown32" },
        { "TRACKBAR_CLASS", "msctls_trackbar32" },
        { "WC_TABCONTROL", "SysTabControl32" },
        { "STATUSCLASSNAME", "msctls_statusbar32" },
        { "WC_BUTTON", "Button" },
        { "WC_STATIC", "Static" },
        { "WC_EDIT", "Edit" },
        { "WC_COMBOBOX", "ComboBox" },
        { "WC_LISTBOX", "ListBox" },
    };
    return table;
}

// ---------------------------------------------------------------- preprocessing

struct Line {
    std::string text;
    std::string file;
    int line;
};

class Preprocessor
{
public:
    std::vector<std::string> includeDirs;
    std::map<std::string, std::string> defines;
    std::set<std::string> dependencies;
    std::vector<Line> out;

    void run(const fs::path& file, bool directivesOnly)
    {
        // Includes nest only so deep: a file that includes itself ends here.
        if (++depth_ > kMaxIncludeDepth)
            throw Error(file.string() + ": #include nested too deeply");
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave { depth_ };
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw Error("cannot open " + file.string());
        dependencies.insert(fs::absolute(file).string());
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.size() >= 3 && (unsigned char)content[0] == 0xEF && (unsigned char)content[1] == 0xBB
            && (unsigned char)content[2] == 0xBF)
            content.erase(0, 3);
        content = stripComments(content);
        std::istringstream lines(content);
        std::string raw;
        int number = 0;
        std::vector<Cond> conds;
        std::string pending;
        int pendingLine = 0;
        while (std::getline(lines, raw)) {
            ++number;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            // Line continuation (only used in directives).
            if (!raw.empty() && raw.back() == '\\' && isDirective(pending.empty() ? raw : pending)) {
                if (pending.empty())
                    pendingLine = number;
                pending += raw.substr(0, raw.size() - 1) + " ";
                continue;
            }
            int lineNo = number;
            if (!pending.empty()) {
                raw = pending + raw;
                pending.clear();
                lineNo = pendingLine;
            }
            std::string trimmed = trim(raw);
            bool active = conds.empty() || conds.back().active;
            if (!trimmed.empty() && trimmed[0] == '#') {
                directive(trimmed.substr(1), file, lineNo, conds, active);
                continue;
            }
            if (!active || directivesOnly)
                continue;
            out.push_back({ raw, file.string(), lineNo });
        }
        if (!conds.empty())
            throw Error(file.string() + ": unterminated #if");
    }

private:
    static constexpr int kMaxIncludeDepth = 32;
    static constexpr int kMaxMacroDepth = 50;
    int depth_ = 0;
    int evaluating_ = 0;

    struct Cond {
        bool active; // this branch is taken
        bool taken; // some branch of this #if was taken
        bool parentActive;
    };

    static bool isDirective(const std::string& s)
    {
        std::string t = trim(s);
        return !t.empty() && t[0] == '#';
    }

    static std::string trim(const std::string& s)
    {
        size_t a = s.find_first_not_of(" \t\r\n");
        if (a == std::string::npos)
            return "";
        size_t b = s.find_last_not_of(" \t\r\n");
        return s.substr(a, b - a + 1);
    }

    // Removes // and /* */ comments outside string literals, keeping line breaks.
    static std::string stripComments(const std::string& s)
    {
        std::string r;
        r.reserve(s.size());
        bool inString = false;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (inString) {
                r += c;
                if (c == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        r += s[++i];
                    } else {
                        inString = false;
                    }
                } else if (c == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
                    r += s[++i];
                } else if (c == '\n') {
                    inString = false;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
                r += c;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                while (i < s.size() && s[i] != '\n')
                    ++i;
                if (i < s.size())
                    r += '\n';
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                i += 2;
                while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                    if (s[i] == '\n')
                        r += '\n';
                    ++i;
                }
                ++i;
                r += ' ';
            } else {
                r += c;
            }
        }
        return r;
    }

    void directive(
        const std::string& body, const fs::path& file, int line, std::vector<Cond>& conds, bool active)
    {
        std::string t = trim(body);
        size_t sp = t.find_first_of(" \t(\"<");
        std::string word = t.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(t.substr(sp));
        auto where = [&] { return file.string() + ":" + std::to_string(line) + ": "; };
        if (word == "if" || word == "ifdef" || word == "ifndef") {
            bool value = false;
            if (active) {
                if (word == "ifdef")
                    value = isDefined(rest);
                else if (word == "ifndef")
                    value = !isDefined(rest);
                else
                    value = evalCondition(rest, where());
            }
            conds.push_back({ active && value, value, active });
        } else if (word == "elif") {
            if (conds.empty())
                throw Error(where() + "#elif without #if");
            Cond& c = conds.back();
            bool value = c.parentActive && !c.taken && evalCondition(rest, where());
            c.active = value;
            c.taken = c.taken || value;
        } else if (word == "else") {
            if (conds.empty())
                throw Error(where() + "#else without #if");
            Cond& c = conds.back();
            c.active = c.parentActive && !c.taken;
            c.taken = true;
        } else if (word == "endif") {
            if (conds.empty())
                throw Error(where() + "#endif without #if");
            conds.pop_back();
        } else if (!active) {
            return;
        } else if (word == "define") {
            size_t e = rest.find_first_of(" \t(");
            std::string name = rest.substr(0, e);
            std::string value = e == std::string::npos ? "" : trim(rest.substr(e));
            if (e != std::string::npos && rest[e] == '(')
                return; // function-like macros are not used in resource scripts
            defines[name] = value;
        } else if (word == "undef") {
            defines.erase(rest);
        } else if (word == "include") {
            include(rest, file, where());
        } else if (word == "pragma" || word == "error" || word == "line") {
            if (word == "error")
                throw Error(where() + "#error " + rest);
        } else {
            throw Error(where() + "unknown directive #" + word);
        }
    }

    bool isDefined(const std::string& name) const
    {
        return defines.count(trim(name)) || builtins().count(trim(name)) || trim(name) == "RC_INVOKED"
            || trim(name) == "APSTUDIO_INVOKED_NOT";
    }

    bool evalCondition(std::string expr, const std::string& where)
    {
        // defined(X) / defined X
        for (;;) {
            size_t p = expr.find("defined");
            if (p == std::string::npos)
                break;
            size_t q = p + 7;
            while (q < expr.size() && (expr[q] == ' ' || expr[q] == '('))
                ++q;
            size_t e = q;
            while (e < expr.size() && (isalnum((unsigned char)expr[e]) || expr[e] == '_'))
                ++e;
            std::string name = expr.substr(q, e - q);
            while (e < expr.size() && (expr[e] == ' ' || expr[e] == ')'))
                ++e;
            expr = expr.substr(0, p) + (isDefined(name) ? "1" : "0") + expr.substr(e);
        }
        return evaluate(expr, where) != 0;
    }

public:
    // Integer expression with the C operators resource scripts use.
    int64_t evaluate(const std::string& expr, const std::string& where);

private:
    void include(const std::string& spec, const fs::path& from, const std::string& where)
    {
        if (spec.size() < 2)
            throw Error(where + "bad #include");
        bool angled = spec[0] == '<';
        std::string name = spec.substr(1, spec.find(angled ? '>' : '"', 1) - 1);
        std::string lower;
        for (char c : name)
            lower += (char)tolower((unsigned char)c);
        static const std::set<std::string> systemHeaders = { "windows.h", "afxres.h", "winres.h",
            "winresrc.h", "commctrl.h", "winver.h", "afxres.rc", "afxprint.rc", "afxolecl.rc", "afxolesv.rc",
            "afxdb.rc", "l.deu/afxres.rc", "res/afxres.rc", "winuser.h", "dlgs.h" };
        fs::path base = fs::path(lower).filename();
        if (systemHeaders.count(lower) || systemHeaders.count(base.string()))
            return;
        std::replace(name.begin(), name.end(), '\\', '/');
        std::vector<fs::path> candidates;
        if (!angled)
            candidates.push_back(from.parent_path() / name);
        for (auto& d : includeDirs)
            candidates.push_back(fs::path(d) / name);
        for (auto& c : candidates) {
            if (fs::exists(c)) {
                std::string ext = c.extension().string();
                for (auto& ch : ext)
                    ch = (char)tolower((unsigned char)ch);
                run(c, ext == ".h" || ext == ".hpp" || ext == ".c");
                return;
            }
        }
        throw Error(where + "cannot find include file " + name);
    }
};

// ---------------------------------------------------------------- tokens

enum class Tok { End, Name, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text; // name, decoded string, or punctuation
    int64_t number = 0;
    std::string file;
    int line = 0;
};

std::string decodeString(const std::string& s, size_t& i, const std::string& where)
{
    // s[i] is the opening quote
    std::string r;
    ++i;
    for (;;) {
        if (i >= s.size())
            throw Error(where + "unterminated string");
        char c = s[i++];
        if (c == '"') {
            if (i < s.size() && s[i] == '"') {
                r += '"';
                ++i;
                continue;
            }
            return r;
        }
        if (c != '\\') {
            r += c;
            continue;
        }
        if (i >= s.size())
            throw Error(where + "bad escape");
        char e = s[i++];
        switch (e) {
        case 'n':
            r += '\n';
            break;
        case 't':
            r += '\t';
            break;
        case 'r':
            r += '\r';
            break;
        case 'a':
            r += '\b';
            break;
        case '\\':
            r += '\\';
            break;
        case '"':
            r += '"';
            break;
        case 'x':
        case 'X': {
            int v = 0, n = 0;
            while (i < s.size() && n < 2 && isxdigit((unsigned char)s[i])) {
                v = v * 16 + (isdigit((unsigned char)s[i]) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
                ++i;
                ++n;
            }
            r += (char)v;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0', n = 1;
                while (i < s.size() && n < 3 && s[i] >= '0' && s[i] <= '7') {
                    v = v * 8 + (s[i] - '0');
                    ++i;
                    ++n;
                }
                r += (char)v;
            } else {
                r += '\\';
                r += e;
            }
        }
    }
}

// Resource numbers are 32-bit; arithmetic on them wraps around instead of overflowing.
constexpr int64_t kLargestNumber = 0xFFFFFFFF;

int64_t wrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t wrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
int64_t wrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
int64_t wrapDiv(int64_t a, int64_t b)
{
    return b == 0 ? 0 : b == -1 ? wrapSub(0, a) : a / b;
}
int64_t wrapMod(int64_t a, int64_t b)
{
    return b == 0 || b == -1 ? 0 : a % b;
}

std::vector<Token> tokenize(const std::vector<Line>& lines)
{
    std::vector<Token> out;
    for (const Line& l : lines) {
        const std::string& s = l.text;
        // Line 0: an expression whose `file` already says where it stands.
        std::string where = l.line > 0 ? l.file + ":" + std::to_string(l.line) + ": " : l.file;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (isspace((unsigned char)c)) {
                ++i;
                continue;
            }
            Token t;
            t.file = l.file;
            t.line = l.line;
            if ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"') {
                ++i;
                c = '"';
            }
            if (c == '"') {
                t.kind = Tok::String;
                t.text = decodeString(s, i, where);
            } else if (isdigit((unsigned char)c)) {
                size_t start = i;
                int64_t v = 0;
                if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                    i += 2;
                    while (i < s.size() && isxdigit((unsigned char)s[i]) && v <= kLargestNumber) {
                        v = v * 16 + (isdigit((unsigned char)s[i]) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
                        ++i;
                    }
                } else {
                    while (i < s.size() && isdigit((unsigned char)s[i])) {
                        v = v * 10 + (s[i++] - '0');
                        if (v > kLargestNumber)
                            break;
                    }
                }
                if (v > kLargestNumber) {
                    while (i < s.size() && isalnum((unsigned char)s[i]))
                        ++i;
                    throw Error(where + "number out of range: " + s.substr(start, i - start));
                }
                while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u'))
                    ++i;
                t.kind = Tok::Number;
                t.number = v;
                t.text = s.substr(start, i - start);
            } else if (isalpha((unsigned char)c) || c == '_' || c == '.' || c == '$') {
                size_t start = i;
                while (i < s.size()
                    && (isalnum((unsigned char)s[i]) || s[i] == '_' || s[i] == '.' || s[i] == '$'
                        || s[i] == '\\' || s[i] == '/' || s[i] == ':'))
                    ++i;
                t.kind = Tok::Name;
                t.text = s.substr(start, i - start);
            } else {
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++i;
            }
            out.push_back(t);
        }
    }
    Token end;
    end.kind = Tok::End;
    if (!lines.empty()) {
        end.file = lines.back().file;
        end.line = lines.back().line;
    }
    out.push_back(end);
    return out;
}

int64_t Preprocessor::evaluate(const std::string& expr, const std::string& where)
{
    // A macro evaluates the macros it names: one that names itself, directly or not, ends here.
    if (evaluating_ >= kMaxMacroDepth)
        throw Error(where + "macro recursion in " + expr);
    struct Nest {
        int& depth;
        ~Nest() { --depth; }
    } nest { ++evaluating_ };
    std::vector<Line> one = { { expr, where, 0 } };
    std::vector<Token> toks = tokenize(one);
    size_t pos = 0;
    std::function<int64_t(int)> parse;
    auto value = [&](const std::string& name, int depth) -> int64_t {
        if (depth > 50)
            throw Error(where + "macro recursion in " + name);
        auto d = defines.find(name);
        if (d != defines.end())
            return d->second.empty() ? 1 : evaluate(d->second, where);
        auto b = builtins().find(name);
        if (b != builtins().end())
            return (int32_t)b->second;
        return 0; // unknown names are 0 in #if
    };
    std::function<int64_t()> unary = [&]() -> int64_t {
        Token& t = toks[pos];
        if (t.kind == Tok::Punct && (t.text == "-" || t.text == "~" || t.text == "!" || t.text == "+")) {
            ++pos;
            int64_t v = unary();
            return t.text == "-" ? wrapSub(0, v) : t.text == "~" ? ~v : t.text == "!" ? !v : v;
        }
        if (t.kind == Tok::Punct && t.text == "(") {
            ++pos;
            int64_t v = parse(0);
            if (toks[pos].text == ")")
                ++pos;
            return v;
        }
        if (t.kind == Tok::Number) {
            ++pos;
            return t.number;
        }
        if (t.kind == Tok::Name) {
            ++pos;
            return value(t.text, 0);
        }
        throw Error(where + "bad expression: " + expr);
    };
    auto prec = [](const std::string& op) {
        if (op == "||")
            return 1;
        if (op == "&&")
            return 2;
        if (op == "|")
            return 3;
        if (op == "&")
            return 5;
        if (op == "==" || op == "!=")
            return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=")
            return 7;
        if (op == "+" || op == "-")
            return 9;
        if (op == "*" || op == "/" || op == "%")
            return 10;
        return -1;
    };
    auto peekOp = [&]() -> std::string {
        if (toks[pos].kind != Tok::Punct)
            return "";
        std::string a = toks[pos].text;
        if (toks[pos + 1].kind == Tok::Punct) {
            std::string ab = a + toks[pos + 1].text;
            if (ab == "||" || ab == "&&" || ab == "==" || ab == "!=" || ab == "<=" || ab == ">=")
                return ab;
        }
        return a;
    };
    parse = [&](int minPrec) -> int64_t {
        int64_t lhs = unary();
        for (;;) {
            std::string op = peekOp();
            int p = prec(op);
            if (p < 0 || p < minPrec)
                return lhs;
            pos += op.size();
            int64_t rhs = parse(p + 1);
            if (op == "||")
                lhs = lhs || rhs;
            else if (op == "&&")
                lhs = lhs && rhs;
            else if (op == "|")
                lhs |= rhs;
            else if (op == "&")
                lhs &= rhs;
            else if (op == "==")
                lhs = lhs == rhs;
            else if (op == "!=")
                lhs = lhs != rhs;
            else if (op == "<")
                lhs = lhs < rhs;
            else if (op == ">")
                lhs = lhs > rhs;
            else if (op == "<=")
                lhs = lhs <= rhs;
            else if (op == ">=")
                lhs = lhs >= rhs;
            else if (op == "+")
                lhs = wrapAdd(lhs, rhs);
            else if (op == "-")
                lhs = wrapSub(lhs, rhs);
            else if (op == "*")
                lhs = wrapMul(lhs, rhs);
            else if (op == "/")
                lhs = wrapDiv(lhs, rhs);
            else if (op == "%")
                lhs = wrapMod(lhs, rhs);
        }
    };
    int64_t v = parse(0);
    return v;
}

// ---------------------------------------------------------------- resource model

struct Name {
    uint32_t id = 0;
    std::string name; // empty: numeric
};

struct Control {
    std::string className, text;
    uint32_t textId = 0;
    bool textIsId = false;
    int32_t id = 0;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogRes {
    Name name;
    bool ex = false;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int pointSize = 0;
    std::string face;
    int weight = 0;
    bool italic = false;
    Name menu;
    std::string windowClass;
    bool hasClass = false;
    std::vector<Control> controls;
};

struct MenuNode {
    std::string text;
    uint32_t id = 0;
    uint32_t flags = 0;
    std::vector<MenuNode> children;
};

struct MenuRes {
    Name name;
    std::vector<MenuNode> items;
};

struct AccelRes {
    Name name;
    struct Entry {
        uint8_t flags;
        uint16_t key, cmd;
    };
    std::vector<Entry> entries;
};

struct BlobRes {
    Name type, name;
    std::vector<unsigned char> data;
};

struct VersionRes {
    Name name;
    uint16_t fileVersion[4] = {}, productVersion[4] = {};
    uint32_t mask = 0, flags = 0, os = 0, type = 0, subtype = 0;
    std::vector<std::array<std::string, 3>> strings;
    std::vector<uint16_t> translations;
};

struct DlgInitRes {
    uint32_t dialogId;
    int32_t controlId;
    uint32_t message;
    std::string text;
};

struct Script {
    std::vector<DialogRes> dialogs;
    std::vector<MenuRes> menus;
    std::map<uint32_t, std::string> strings;
    std::vector<AccelRes> accels;
    std::vector<BlobRes> blobs;
    std::vector<VersionRes> versions;
    std::vector<DlgInitRes> dlgInit;
};

// ---------------------------------------------------------------- parser

class Parser
{
public:
    Parser(std::vector<Token> toks, Preprocessor& pp, fs::path scriptDir)
        : toks_(std::move(toks))
        , pp_(pp)
        , dir_(std::move(scriptDir))
    {
    }

    Script parse()
    {
        while (peek().kind != Tok::End)
            statement();
        return std::move(script_);
    }

private:
    std::vector<Token> toks_;
    size_t pos_ = 0;
    Preprocessor& pp_;
    fs::path dir_;
    Script script_;

    const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    const Token& next()
    {
        const Token& t = peek();
        if (pos_ < toks_.size() - 1)
            ++pos_;
        return t;
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        const Token& t = peek();
        throw Error(t.file + ":" + std::to_string(t.line) + ": " + what
            + (t.kind == Tok::End ? " (at end of file)" : " (at '" + t.text + "')"));
    }
    static std::string upper(std::string s)
    {
        for (auto& c : s)
            c = (char)toupper((unsigned char)c);
        return s;
    }
    bool isWord(const char* w, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Name && upper(peek(ahead).text) == w;
    }
    bool isPunct(const char* p) const { return peek().kind == Tok::Punct && peek().text == p; }
    bool accept(const char* p)
    {
        if (isPunct(p)) {
            next();
            return true;
        }
        return false;
    }
    void expect(const char* p)
    {
        if (!accept(p))
            fail(std::string("expected '") + p + "'");
    }
    bool isBegin() const { return isWord("BEGIN") || isPunct("{"); }
    bool isEnd() const { return isWord("END") || isPunct("}"); }
    void expectBegin()
    {
        if (!isBegin())
            fail("expected BEGIN");
        next();
    }
    void expectEnd()
    {
        if (!isEnd())
            fail("expected END");
        next();
    }
    bool isMacroString(const Token& t) const
    {
        if (t.kind != Tok::Name)
            return false;
        if (builtinStrings().count(t.text))
            return true;
        auto d = pp_.defines.find(t.text);
        return d != pp_.defines.end() && !d->second.empty() && d->second[0] == '"';
    }
    std::string macroString(const std::string& name) const
    {
        auto b = builtinStrings().find(name);
        if (b != builtinStrings().end())
            return b->second;
        std::string v = pp_.defines.at(name);
        size_t i = 0;
        return decodeString(v, i, name + ": ");
    }
    std::string stringArg()
    {
        if (peek().kind == Tok::String)
            return next().text;
        if (isMacroString(peek()))
            return macroString(next().text);
        fail("expected a string");
    }

    // A name or numeric id.
    int64_t symbol(const std::string& name, int depth = 0)
    {
        if (depth > 50)
            fail("macro recursion");
        auto d = pp_.defines.find(name);
        if (d != pp_.defines.end())
            return pp_.evaluate(d->second, peek().file + ":" + std::to_string(peek().line) + ": ");
        auto b = builtins().find(name);
        if (b != builtins().end())
            return (int32_t)b->second;
        fail("unknown name " + name);
    }

    int64_t primary()
    {
        if (accept("(")) {
            int64_t v = expr();
            expect(")");
            return v;
        }
        if (accept("-"))
            return wrapSub(0, primary());
        if (accept("~"))
            return ~primary();
        if (accept("+"))
            return primary();
        if (peek().kind == Tok::Number)
            return next().number;
        if (peek().kind == Tok::Name)
            return symbol(next().text);
        fail("expected a number");
    }
    int64_t mul()
    {
        int64_t v = primary();
        for (;;) {
            if (accept("*"))
                v = wrapMul(v, primary());
            else if (isPunct("/")) {
                next();
                v = wrapDiv(v, primary());
            } else
                return v;
        }
    }
    int64_t add()
    {
        int64_t v = mul();
        for (;;) {
            if (accept("+"))
                v = wrapAdd(v, mul());
            else if (accept("-"))
                v = wrapSub(v, mul());
            else
                return v;
        }
    }
    int64_t andExpr()
    {
        int64_t v = add();
        while (accept("&"))
            v &= add();
        return v;
    }
    int64_t expr()
    {
        int64_t v = andExpr();
        while (accept("|"))
            v |= andExpr();
        return v;
    }
    int number() { return (int)expr(); }

    // Style expression applied to a default: "A | NOT B" adds A and removes B.
    uint32_t style(uint32_t base)
    {
        uint32_t v = base;
        for (;;) {
            if (isWord("NOT")) {
                next();
                v &= ~(uint32_t)andExpr();
            } else {
                v |= (uint32_t)andExpr();
            }
            if (!accept("|"))
                return v;
        }
    }

    Name resName()
    {
        Name n;
        const Token& t = peek();
        if (t.kind == Tok::String) {
            n.name = next().text;
            return n;
        }
        if (t.kind == Tok::Name && !pp_.defines.count(t.text) && !builtins().count(t.text)) {
            n.name = next().text; // a symbolic name without a #define is a string name
            return n;
        }
        n.id = (uint32_t)expr();
        return n;
    }

    void skipLoadOptions()
    {
        static const std::set<std::string> opts = { "DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
            "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED" };
        while (peek().kind == Tok::Name && opts.count(upper(peek().text)))
            next();
    }

    void skipBlock()
    {
        expectBegin();
        int depth = 1;
        while (depth > 0) {
            if (peek().kind == Tok::End)
                fail("unterminated block");
            if (isBegin())
                ++depth;
            else if (isEnd())
                --depth;
            next();
        }
    }

    std::vector<unsigned char> readFile(const std::string& spec)
    {
        std::string name = spec;
        std::replace(name.begin(), name.end(), '\\', '/');
        std::vector<fs::path> candidates = { dir_ / name };
        for (auto& d : pp_.includeDirs)
            candidates.push_back(fs::path(d) / name);
        for (auto& p : candidates) {
            std::ifstream in(p, std::ios::binary);
            if (in) {
                pp_.dependencies.insert(fs::absolute(p).string());
                return std::vector<unsigned char>(
                    (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
        }
        fail("cannot open resource file " + spec);
    }

    void statement()
    {
        if (isWord("STRINGTABLE")) {
            next();
            stringTable();
            return;
        }
        if (isWord("LANGUAGE")) {
            next();
            number();
            expect(",");
            number();
            return;
        }
        Name name = resName();
        if (peek().kind != Tok::Name)
            fail("expected a resource type");
        std::string type = upper(peek().text);
        if (type == "DIALOG" || type == "DIALOGEX") {
            next();
            dialog(name, type == "DIALOGEX");
        } else if (type == "MENU" || type == "MENUEX") {
            next();
            skipLoadOptions();
            menu(name, type == "MENUEX");
        } else if (type == "ACCELERATORS") {
            next();
            accelerators(name);
        } else if (type == "VERSIONINFO") {
            next();
            version(name);
        } else if (type == "DLGINIT") {
            next();
            dlgInit(name);
        } else if (type == "TOOLBAR") {
            next();
            toolbar(name);
        } else if (type == "TEXTINCLUDE" || type == "DESIGNINFO" || type == "GUIDELINES"
            || type == "AFX_DIALOG_LAYOUT") {
            next();
            skipLoadOptions();
            skipBlock();
        } else {
            static const std::map<std::string, uint32_t> fileTypes = { { "CURSOR", 1 }, { "BITMAP", 2 },
                { "ICON", 3 }, { "RCDATA", 10 }, { "HTML", 23 }, { "WAVE", 0 }, { "AVI", 0 }, { "PNG", 0 } };
            next();
            BlobRes b;
            b.name = name;
            auto f = fileTypes.find(type);
            if (f != fileTypes.end() && f->second)
                b.type.id = f->second;
            else
                b.type.name = type;
            skipLoadOptions();
            if (isBegin()) {
                // Inline data: numbers are 16-bit words, strings their bytes.
                next();
                while (!isEnd()) {
                    if (peek().kind == Tok::String) {
                        std::string s = next().text;
                        b.data.insert(b.data.end(), s.begin(), s.end());
                    } else {
                        int v = number();
                        b.data.push_back((unsigned char)(v & 0xFF));
                        b.data.push_back((unsigned char)((v >> 8) & 0xFF));
                    }
                    accept(",");
                }
                next();
            } else {
                b.data = readFile(stringArg());
            }
            script_.blobs.push_back(std::move(b));
        }
    }

    void stringTable()
    {
        skipLoadOptions();
        while (isWord("LANGUAGE") || isWord("CHARACTERISTICS") || isWord("VERSION")) {
            bool lang = isWord("LANGUAGE");
            next();
            number();
            if (lang) {
                expect(",");
                number();
            }
        }
        expectBegin();
        while (!isEnd()) {
            uint32_t id = (uint32_t)number();
            accept(",");
            std::string text = stringArg();
            script_.strings[id] = text;
        }
        expectEnd();
    }

    void dialog(const Name& name, bool ex)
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
                next();
                number();
                expect(",");
                number();
            } else if (isWord("CHARACTERISTICS") || isWord("VERSION")) {
                next();
                number();
            } else {
                break;
            }
        }
        d.style = styleGiven ? styleValue : (WS_POPUP | WS_BORDER | WS_SYSMENU);
        if (caption)
            d.style |= WS_CAPTION;
        if (d.pointSize)
            d.style |= DS_SETFONT;
        expectBegin();
        while (!isEnd())
            d.controls.push_back(control(ex));
        expectEnd();
        script_.dialogs.push_back(std::move(d));
    }

    Control control(bool ex)
    {
        struct Kind {
            const char* cls;
            uint32_t style;
            bool hasText;
        };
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
            if (peek().kind == Tok::String || isMacroString(peek())) {
                c.className = stringArg();
            } else {
                static const std::map<std::string, std::string> classes = { { "BUTTON", "Button" },
                    { "EDIT", "Edit" }, { "STATIC", "Static" }, { "LISTBOX", "ListBox" },
                    { "SCROLLBAR", "ScrollBar" }, { "COMBOBOX", "ComboBox" } };
                auto k = classes.find(upper(peek().text));
                if (peek().kind != Tok::Name || k == classes.end())
                    fail("expected a control class");
                next();
                c.className = k->second;
            }
            expect(",");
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
            c.style = childVisible | SS_ICON;
            if (accept(",")) {
                c.cx = number();
                expect(",");
                c.cy = number();
                tail(c, childVisible | SS_ICON);
            }
            return c;
        }
        auto k = kinds.find(kw);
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
        tail(c, childVisible | k->second.style);
        return c;
    }

    uint32_t menuOptions()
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

    std::vector<MenuNode> menuItems(bool ex)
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
                        if (accept(","))
                            n.id = peek().kind == Tok::Punct && peek().text == "," ? 0 : (uint32_t)number();
                        if (accept(",")) {
                            if (!isPunct(","))
                                n.flags |= (uint32_t)number() & MF_SEPARATOR;
                            if (accept(","))
                                n.flags |= (uint32_t)number() & (MF_GRAYED | MF_CHECKED);
                        }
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
                    while (accept(","))
                        if (!isPunct(",") && !isBegin())
                            number();
                } else {
                    n.flags = menuOptions();
                }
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

    void menu(const Name& name, bool ex)
    {
        MenuRes m;
        m.name = name;
        while (isWord("LANGUAGE") || isWord("CHARACTERISTICS") || isWord("VERSION")) {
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

    void accelerators(const Name& name)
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
            if (ascii && (flags & FVIRTKEY))
                key = (uint16_t)toupper(key);
            a.entries.push_back({ flags, key, cmd });
        }
        expectEnd();
        script_.accels.push_back(std::move(a));
    }

    void versionBlock(VersionRes& v, const std::string& block)
    {
        expectBegin();
        while (!isEnd()) {
            if (isWord("BLOCK")) {
                next();
                std::string name = stringArg();
                versionBlock(v, name);
            } else if (isWord("VALUE")) {
                next();
                std::string key = stringArg();
                if (key == "Translation") {
                    while (accept(","))
                        v.translations.push_back((uint16_t)number());
                } else {
                    std::string value;
                    while (accept(",")) {
                        if (peek().kind == Tok::String)
                            value += next().text;
                        else
                            value += std::to_string(number());
                    }
                    while (!value.empty() && value.back() == '\0')
                        value.pop_back();
                    v.strings.push_back({ block, key, value });
                }
            } else {
                fail("expected BLOCK or VALUE");
            }
        }
        expectEnd();
    }

    void version(const Name& name)
    {
        VersionRes v;
        v.name = name;
        for (;;) {
            if (isWord("FILEVERSION") || isWord("PRODUCTVERSION")) {
                uint16_t* dst = isWord("FILEVERSION") ? v.fileVersion : v.productVersion;
                next();
                for (int i = 0; i < 4; ++i) {
                    dst[i] = (uint16_t)number();
                    if (i < 3 && !accept(","))
                        break;
                }
            } else if (isWord("FILEFLAGSMASK")) {
                next();
                v.mask = (uint32_t)expr();
            } else if (isWord("FILEFLAGS")) {
                next();
                v.flags = (uint32_t)expr();
            } else if (isWord("FILEOS")) {
                next();
                v.os = (uint32_t)expr();
            } else if (isWord("FILETYPE")) {
                next();
                v.type = (uint32_t)expr();
            } else if (isWord("FILESUBTYPE")) {
                next();
                v.subtype = (uint32_t)expr();
            } else {
                break;
            }
        }
        versionBlock(v, "");
        script_.versions.push_back(std::move(v));
    }

    void dlgInit(const Name& name)
    {
        skipLoadOptions();
        std::vector<unsigned char> bytes;
        expectBegin();
        while (!isEnd()) {
            if (peek().kind == Tok::String) {
                std::string s = next().text;
                bytes.insert(bytes.end(), s.begin(), s.end());
            } else {
                int v = number();
                bytes.push_back((unsigned char)(v & 0xFF));
                bytes.push_back((unsigned char)((v >> 8) & 0xFF));
            }
            accept(",");
        }
        expectEnd();
        // Records: WORD control, WORD message, DWORD length, bytes (with the NUL); 0 ends.
        size_t i = 0;
        auto word = [&](size_t at) { return (uint32_t)(bytes[at] | (bytes[at + 1] << 8)); };
        while (i + 2 <= bytes.size()) {
            uint32_t ctl = word(i);
            if (ctl == 0)
                break;
            if (i + 8 > bytes.size())
                fail("truncated DLGINIT record");
            uint32_t msg = word(i + 2);
            uint32_t len = word(i + 4) | (word(i + 6) << 16);
            i += 8;
            if (i + len > bytes.size())
                fail("truncated DLGINIT string");
            std::string text((const char*)bytes.data() + i, len);
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            i += len;
            // 0x0403 and 0x0401 are the 16-bit CB_ADDSTRING and LB_ADDSTRING the format keeps.
            // Any other record holds a hosted control's saved state, which nothing reads.
            uint32_t m;
            if (msg == 0x0403 || msg == CB_ADDSTRING)
                m = CB_ADDSTRING;
            else if (msg == 0x0401 || msg == LB_ADDSTRING)
                m = LB_ADDSTRING;
            else
                continue;
            script_.dlgInit.push_back({ name.id, (int32_t)(int16_t)ctl, m, text });
        }
    }

    void toolbar(const Name& name)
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
                ids.push_back(0);
            } else {
                fail("expected BUTTON or SEPARATOR");
            }
        }
        expectEnd();
        BlobRes b;
        b.type.id = 241;
        b.name = name;
        auto put = [&](uint16_t v) {
            b.data.push_back((unsigned char)(v & 0xFF));
            b.data.push_back((unsigned char)(v >> 8));
        };
        put(1);
        put((uint16_t)w);
        put((uint16_t)h);
        put((uint16_t)ids.size());
        for (auto id : ids)
            put(id);
        script_.blobs.push_back(std::move(b));
    }
};

// ---------------------------------------------------------------- generator

std::string quote(const std::string& s)
{
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += (char)c;
        } else if (c == '?') {
            r += "\\?";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\%03o", c);
            r += buf;
        } else {
            r += (char)c;
        }
    }
    return r + "\"";
}

std::string nameInit(const Name& n)
{
    if (n.name.empty())
        return "{" + std::to_string(n.id) + "u, nullptr}";
    return "{0u, " + quote(n.name) + "}";
}

std::string nullableQuote(const std::string& s, bool present)
{
    return present ? quote(s) : "nullptr";
}

void emitMenuItems(
    std::ostream& o, const std::vector<MenuNode>& items, const std::string& prefix, int& counter)
{
    std::vector<std::string> childNames(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].children.empty()) {
            childNames[i] = prefix + "_" + std::to_string(counter++);
            emitMenuItems(o, items[i].children, childNames[i], counter);
        }
    }
    o << "const mfc_res::MenuItem " << prefix << "[] = {\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuNode& n = items[i];
        o << "    {" << quote(n.text) << ", " << n.id << "u, 0x" << std::hex << n.flags << std::dec << "u, "
          << (childNames[i].empty() ? "nullptr" : childNames[i]) << ", " << n.children.size() << "},\n";
    }
    if (items.empty())
        o << "    {\"\", 0u, 0u, nullptr, 0},\n";
    o << "};\n";
}

void generate(const Script& s, const std::string& scriptName, std::ostream& o)
{
    o << "// Generated by rescomp from " << scriptName << ". Do not edit.\n";
    o << "#include \"platform/mfc/ResourceTables.h\"\n\nnamespace {\n\n";
    // Dialogs.
    for (size_t i = 0; i < s.dialogs.size(); ++i) {
        const DialogRes& d = s.dialogs[i];
        o << "const mfc_res::DialogControl dialog" << i << "_controls[] = {\n";
        for (const Control& c : d.controls) {
            o << "    {" << quote(c.className) << ", " << nullableQuote(c.text, !c.textIsId) << ", "
              << c.textId << "u, " << c.id << ", 0x" << std::hex << c.style << "u, 0x" << c.exStyle
              << std::dec << "u, " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << "},\n";
        }
        if (d.controls.empty())
            o << "    {\"\", nullptr, 0u, 0, 0u, 0u, 0, 0, 0, 0},\n";
        o << "};\n";
    }
    o << "const mfc_res::Dialog dialogs[] = {\n";
    for (size_t i = 0; i < s.dialogs.size(); ++i) {
        const DialogRes& d = s.dialogs[i];
        o << "    {" << nameInit(d.name) << ", " << (d.ex ? "true" : "false") << ", 0x" << std::hex << d.style
          << "u, 0x" << d.exStyle << std::dec << "u, " << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy
          << ", " << quote(d.caption) << ", " << d.pointSize << ", "
          << nullableQuote(d.face, d.pointSize != 0) << ", " << d.weight << ", "
          << (d.italic ? "true" : "false") << ", " << nameInit(d.menu) << ", "
          << nullableQuote(d.windowClass, d.hasClass) << ", dialog" << i << "_controls, " << d.controls.size()
          << "},\n";
    }
    if (s.dialogs.empty())
        o << "    {{0u, nullptr}, false, 0u, 0u, 0, 0, 0, 0, \"\", 0, nullptr, 0, false, {0u, nullptr}, "
             "nullptr, "
             "nullptr, 0},\n";
    o << "};\n\n";
    // Menus.
    int counter = 0;
    for (size_t i = 0; i < s.menus.size(); ++i)
        emitMenuItems(o, s.menus[i].items, "menu" + std::to_string(i), counter);
    o << "const mfc_res::Menu menus[] = {\n";
    for (size_t i = 0; i < s.menus.size(); ++i)
        o << "    {" << nameInit(s.menus[i].name) << ", menu" << i << ", " << s.menus[i].items.size()
          << "},\n";
    if (s.menus.empty())
        o << "    {{0u, nullptr}, nullptr, 0},\n";
    o << "};\n\n";
    // Strings.
    o << "const mfc_res::StringEntry strings[] = {\n";
    for (auto& [id, text] : s.strings)
        o << "    {" << id << "u, " << quote(text) << "},\n";
    if (s.strings.empty())
        o << "    {0u, nullptr},\n";
    o << "};\n\n";
    // Accelerators.
    for (size_t i = 0; i < s.accels.size(); ++i) {
        o << "const mfc_res::Accel accel" << i << "[] = {\n";
        for (auto& e : s.accels[i].entries)
            o << "    {" << (int)e.flags << ", " << e.key << ", " << e.cmd << "},\n";
        if (s.accels[i].entries.empty())
            o << "    {0, 0, 0},\n";
        o << "};\n";
    }
    o << "const mfc_res::AccelTable accels[] = {\n";
    for (size_t i = 0; i < s.accels.size(); ++i)
        o << "    {" << nameInit(s.accels[i].name) << ", accel" << i << ", " << s.accels[i].entries.size()
          << "},\n";
    if (s.accels.empty())
        o << "    {{0u, nullptr}, nullptr, 0},\n";
    o << "};\n\n";
    // Blobs.
    for (size_t i = 0; i < s.blobs.size(); ++i) {
        o << "const unsigned char blob" << i << "[] = {";
        const auto& data = s.blobs[i].data;
        for (size_t k = 0; k < data.size(); ++k) {
            if (k % 20 == 0)
                o << "\n   ";
            o << " " << (int)data[k] << ",";
        }
        if (data.empty())
            o << "0";
        o << "\n};\n";
    }
    o << "const mfc_res::Blob blobs[] = {\n";
    for (size_t i = 0; i < s.blobs.size(); ++i)
        o << "    {" << nameInit(s.blobs[i].type) << ", " << nameInit(s.blobs[i].name) << ", blob" << i
          << ", " << s.blobs[i].data.size() << "},\n";
    if (s.blobs.empty())
        o << "    {{0u, nullptr}, {0u, nullptr}, nullptr, 0},\n";
    o << "};\n\n";
    // Version blocks.
    for (size_t i = 0; i < s.versions.size(); ++i) {
        const VersionRes& v = s.versions[i];
        o << "const mfc_res::VersionString version" << i << "_strings[] = {\n";
        for (auto& e : v.strings)
            o << "    {" << quote(e[0]) << ", " << quote(e[1]) << ", " << quote(e[2]) << "},\n";
        if (v.strings.empty())
            o << "    {\"\", \"\", \"\"},\n";
        o << "};\nconst uint16_t version" << i << "_translations[] = {";
        for (auto t : v.translations)
            o << t << ", ";
        if (v.translations.empty())
            o << "0";
        o << "};\n";
    }
    o << "const mfc_res::VersionInfo versions[] = {\n";
    for (size_t i = 0; i < s.versions.size(); ++i) {
        const VersionRes& v = s.versions[i];
        o << "    {" << nameInit(v.name) << ", {" << v.fileVersion[0] << ", " << v.fileVersion[1] << ", "
          << v.fileVersion[2] << ", " << v.fileVersion[3] << "}, {" << v.productVersion[0] << ", "
          << v.productVersion[1] << ", " << v.productVersion[2] << ", " << v.productVersion[3] << "}, "
          << v.mask << "u, " << v.flags << "u, " << v.os << "u, " << v.type << "u, " << v.subtype
          << "u, version" << i << "_strings, " << v.strings.size() << ", version" << i << "_translations, "
          << v.translations.size() << "},\n";
    }
    if (s.versions.empty())
        o << "    {{0u, nullptr}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0u, 0u, 0u, 0u, 0u, nullptr, 0, nullptr, 0},\n";
    o << "};\n\n";
    o << "const mfc_res::DlgInitEntry dlgInit[] = {\n";
    for (auto& e : s.dlgInit)
        o << "    {" << e.dialogId << "u, " << e.controlId << ", " << e.message << "u, " << quote(e.text)
          << "},\n";
    if (s.dlgInit.empty())
        o << "    {0u, 0, 0u, nullptr},\n";
    o << "};\n\n";
    o << "const mfc_res::Module module = {\n    " << quote(scriptName) << ",\n";
    o << "    dialogs, " << s.dialogs.size() << ",\n";
    o << "    menus, " << s.menus.size() << ",\n";
    o << "    strings, " << s.strings.size() << ",\n";
    o << "    accels, " << s.accels.size() << ",\n";
    o << "    blobs, " << s.blobs.size() << ",\n";
    o << "    versions, " << s.versions.size() << ",\n";
    o << "    dlgInit, " << s.dlgInit.size() << ",\n};\n\n";
    o << "const mfc_res::Registrar registrar(&module);\n\n} // namespace\n";
}

} // namespace

namespace rescomp
{

Output compile(const std::string& script, const Options& options)
{
    Preprocessor pp;
    pp.includeDirs = options.includeDirs;
    pp.defines = options.defines;
    pp.defines["RC_INVOKED"] = "1";
    pp.run(script, false);
    Parser parser(tokenize(pp.out), pp, fs::path(script).parent_path());
    const Script parsed = parser.parse();
    std::ostringstream o;
    generate(parsed, fs::path(script).filename().string(), o);
    return { o.str(), pp.dependencies };
}

} // namespace rescomp
