// The parser: tokens, expressions, names and the statements of a script.
#include "tools/rescomp/Rescomp_p.h"

#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace rescomp::detail
{

// Handles one statement after another until the End token. The result is moved out of script_, so
// a parser is good for one call.
Script Parser::parse()
{
    while (peek().kind != Tok::End)
        statement();
    return std::move(script_);
}

// Returns the current token and steps on. The position stops at the last token, so reading at the
// end gives that token again instead of running past the list.
const Token& Parser::next()
{
    const Token& t = peek();
    if (pos_ < toks_.size() - 1)
        ++pos_;
    return t;
}

// Throws in all cases; stringArg, symbol and primary rely on that by having no return after it.
// The message shows the current token, so call this before consuming the one to be reported.
void Parser::fail(const std::string& what) const
{
    const Token& t = peek();
    throw Error(t.file + ":" + std::to_string(t.line) + ": " + what
        + (t.kind == Tok::End ? " (at end of file)" : " (at '" + t.text + "')"));
}

std::string Parser::upper(std::string s)
{
    for (auto& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// The token is converted to upper case, so w must be given in upper case. A quoted string never
// matches, because the token kind is tested too.
bool Parser::isWord(const char* w, size_t ahead) const
{
    return peek(ahead).kind == Tok::Name && upper(peek(ahead).text) == w;
}

// Leaves the position alone when there is no match, which lets callers probe for optional
// arguments.
bool Parser::accept(const char* p)
{
    if (isPunct(p)) {
        next();
        return true;
    }
    return false;
}

void Parser::expect(const char* p)
{
    if (!accept(p))
        fail(std::string("expected '") + p + "'");
}

void Parser::expectBegin()
{
    if (!isBegin())
        fail("expected BEGIN");
    next();
}

void Parser::expectEnd()
{
    if (!isEnd())
        fail("expected END");
    next();
}

// True for a name that stands for a string: a builtin string, or a macro whose text starts with a
// quote. Callers test this before they treat a name as a number.
bool Parser::isMacroString(const Token& t) const
{
    if (t.kind != Tok::Name)
        return false;
    if (builtinStrings().count(t.text))
        return true;
    auto d = pp_.defines.find(t.text);
    return d != pp_.defines.end() && !d->second.empty() && d->second[0] == '"';
}

// Requires a name that isMacroString accepted, as at throws std::out_of_range for an unknown
// macro. Builtin strings win over macros here, while symbol looks at macros first.
std::string Parser::macroString(const std::string& name) const
{
    auto b = builtinStrings().find(name);
    if (b != builtinStrings().end())
        return b->second;
    std::string v = pp_.defines.at(name);
    size_t i = 0;
    return decodeString(v, i, name + ": ");
}

std::string Parser::stringArg()
{
    if (peek().kind == Tok::String)
        return next().text;
    if (isMacroString(peek()))
        return macroString(next().text);
    fail("expected a string");
}

// Resolves a name to a number, macros before builtins. An unknown name is an error here, but
// inside a macro's value it counts as 0, because evaluate does its own lookup.
int64_t Parser::symbol(const std::string& name, int depth)
{
    if (depth > 50)
        fail("macro recursion");
    auto d = pp_.defines.find(name);
    if (d != pp_.defines.end())
        return pp_.evaluate(d->second, peek().file + ":" + std::to_string(peek().line) + ": ");
    auto b = builtins().find(name);
    // The cast makes 0x80000000 negative; callers that want the bits, such as style, cast back to
    // uint32_t.
    if (b != builtins().end())
        return (int32_t)b->second;
    fail("unknown name " + name);
}

// The tightest level of the descent expr, andExpr, add, mul, primary. Prefix operators recurse and
// so apply from the right: -~1 is -(-2) = 2.
int64_t Parser::primary()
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

// Groups from the left: 12 / 3 * 2 is 4 * 2 = 8, not 12 / 6.
int64_t Parser::mul()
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

// Products are finished by mul first, so 2 + 3 * 4 is 14, and 10 - 3 - 2 is 7 - 2 = 5.
int64_t Parser::add()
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

int64_t Parser::andExpr()
{
    int64_t v = add();
    while (accept("&"))
        v &= add();
    return v;
}

// & binds tighter than |: 1 | 6 & 3 is 1 | 2 = 3.
int64_t Parser::expr()
{
    int64_t v = andExpr();
    while (accept("|"))
        v |= andExpr();
    return v;
}

// Applies the terms to base from left to right, NOT clearing bits and a plain term setting them.
// From WS_CHILD | WS_VISIBLE, 0x50000000, NOT WS_VISIBLE | WS_BORDER gives 0x40000000, then
// 0x40800000. Terms are read with andExpr, since expr would take the | and the terms after it into
// the NOT.
uint32_t Parser::style(uint32_t base)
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

// Sets either the string or the number, not both. Checking a bare name against macros and builtins
// first keeps symbol from failing on it.
Name Parser::resName()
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

// Takes the options in any order and number and discards them.
void Parser::skipLoadOptions()
{
    static const std::set<std::string> opts = { "DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
        "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED" };
    while (peek().kind == Tok::Name && opts.count(upper(peek().text)))
        next();
}

// Skips a block without interpreting it. depth keeps an inner END from stopping the scan, and the
// last END is consumed too. The End test is needed because next never passes the last token, so
// the loop would not finish.
void Parser::skipBlock()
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

// Looks in dir_ first, then in the include directories in their order, and takes the first file
// that opens. That file is added to the dependencies the preprocessor also fills. An empty file
// gives an empty vector, not an error.
std::vector<unsigned char> Parser::readFile(const std::string& spec)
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

// Reads one top-level statement. STRINGTABLE and LANGUAGE have no name in front and are tested
// first, because resName would take the keyword itself for a resource name.
void Parser::statement()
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
        // A nonzero number is the standard type id; 0, like a word not listed, means the type is
        // stored by name in upper case. So 5 ICON gets type id 3 and 5 PNG gets the name PNG.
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

// Tables are merged into the one map in script_, keyed by string id.
void Parser::stringTable()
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
        // A repeated id replaces the earlier text, also across tables.
        script_.strings[id] = text;
    }
    expectEnd();
}

} // namespace rescomp::detail
