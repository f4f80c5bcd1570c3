// Preprocessing: includes, macros, conditionals and their integer expressions.
#include "tools/rescomp/Rescomp_p.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace rescomp::detail
{

// Processes one file: comments are stripped, continued directives joined, directives obeyed, and
// the remaining active lines appended to out with their file and line. An #include comes back here
// through directive and include, so included text lands at the place of the directive. With
// directivesOnly set, macros and conditions still take effect but no text is emitted.
void Preprocessor::run(const fs::path& file, bool directivesOnly)
{
    // Includes nest only so deep: a file that includes itself ends here.
    if (++depth_ > kMaxIncludeDepth)
        throw Error(file.string() + ": #include nested too deeply");
    // Lowers the depth on return as well as on an exception.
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
    // Done on the whole text before it is split, since a block comment may span lines.
    content = stripComments(content);
    std::istringstream lines(content);
    std::string raw;
    int number = 0;
    // Local to this file, so an #if must be closed in the file that opened it.
    std::vector<Cond> conds;
    std::string pending;
    int pendingLine = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // The file is read in binary mode, so CRLF files keep a CR here. It has to go before the
        // test for a trailing backslash.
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
            // Messages name the line where the directive began, not the one where it ended.
            lineNo = pendingLine;
        }
        std::string trimmed = trim(raw);
        bool active = conds.empty() || conds.back().active;
        if (!trimmed.empty() && trimmed[0] == '#') {
            // Called in inactive regions too, so that nested #if and #endif stay paired.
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

bool Preprocessor::isDirective(const std::string& s)
{
    std::string t = trim(s);
    return !t.empty() && t[0] == '#';
}

std::string Preprocessor::trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Preprocessor::stripComments(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            r += c;
            if (c == '"') {
                // A doubled quote is an escaped one and does not end the string: "a""b" is a
                // single string.
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    r += s[++i];
                } else {
                    inString = false;
                }
            } else if (c == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
                r += s[++i];
            } else if (c == '\n') {
                // An unclosed quote ends with its line and cannot hide comments further down.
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

// Carries out one directive, given without its #. Conditionals come before the test of active,
// since they must be tracked everywhere; the others, unknown ones included, are ignored in an
// inactive region.
void Preprocessor::directive(
    const std::string& body, const fs::path& file, int line, std::vector<Cond>& conds, bool active)
{
    std::string t = trim(body);
    // Quote, < and ( also end the word, so #include"a.h" and #if(X) need no space. The delimiter
    // stays in rest.
    size_t sp = t.find_first_of(" \t(\"<");
    std::string word = t.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(t.substr(sp));
    auto where = [&] { return file.string() + ":" + std::to_string(line) + ": "; };
    if (word == "if" || word == "ifdef" || word == "ifndef") {
        bool value = false;
        // In an inactive region the condition is not evaluated, so a faulty expression there
        // raises no error.
        if (active) {
            if (word == "ifdef")
                value = isDefined(rest);
            else if (word == "ifndef")
                value = !isDefined(rest);
            else
                value = evalCondition(rest, where());
        }
        // The values are active, taken and parentActive. With #if 0, #elif 1, #else the entry
        // starts as false, false, true; #elif makes the first two true, and #else then finds taken
        // set and turns active off.
        conds.push_back({ active && value, value, active });
    } else if (word == "elif") {
        if (conds.empty())
            throw Error(where() + "#elif without #if");
        Cond& c = conds.back();
        // The order matters: the condition is evaluated only when the surrounding region is active
        // and no earlier branch was chosen.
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
        // The parenthesis must touch the name. In #define A (1) the name ends at the space, so A
        // is an ordinary macro with the value (1).
        if (e != std::string::npos && rest[e] == '(')
            return; // function-like macros are not used in resource scripts
        defines[name] = value;
    } else if (word == "undef") {
        // Removes script macros only; a builtin name still counts as defined afterwards.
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

// Builtins count as defined although they are not in defines. RC_INVOKED does too, as resource
// compilers define it, so headers can tell them from a C compiler.
bool Preprocessor::isDefined(const std::string& name) const
{
    return defines.count(trim(name)) || builtins().count(trim(name)) || trim(name) == "RC_INVOKED"
        || trim(name) == "APSTUDIO_INVOKED_NOT";
}

// Replaces the defined tests by 1 or 0 in the text and evaluates what is left. This has to come
// first, since evaluate would look up the word defined as a name. With A defined and B not,
// defined(A) && !defined(B) becomes 1&& !0, which is true.
bool Preprocessor::evalCondition(std::string expr, const std::string& where)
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

// Finds the file and runs it. A quoted name is tried beside the including file first; a name in
// angle brackets is looked up in includeDirs alone.
void Preprocessor::include(const std::string& spec, const fs::path& from, const std::string& where)
{
    if (spec.size() < 2)
        throw Error(where + "bad #include");
    bool angled = spec[0] == '<';
    // Takes the text between the delimiters and ignores anything after the closing one.
    std::string name = spec.substr(1, spec.find(angled ? '>' : '"', 1) - 1);
    std::string lower;
    for (char c : name)
        lower += (char)tolower((unsigned char)c);
    static const std::set<std::string> systemHeaders = { "windows.h", "afxres.h", "winres.h", "winresrc.h",
        "commctrl.h", "winver.h", "afxres.rc", "afxprint.rc", "afxolecl.rc", "afxolesv.rc", "afxdb.rc",
        "l.deu/afxres.rc", "res/afxres.rc", "winuser.h", "dlgs.h" };
    fs::path base = fs::path(lower).filename();
    // The listed headers are skipped, matched without regard to case and by bare file name too, so
    // <sdk/Windows.h> is skipped as well. Their names are looked up in builtins() instead.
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
            // Headers and C sources supply macros but no text, as their declarations are not
            // resource statements. The extension of each file decides this; it is not passed down
            // from the including file.
            run(c, ext == ".h" || ext == ".hpp" || ext == ".c");
            return;
        }
    }
    throw Error(where + "cannot find include file " + name);
}

// Evaluates an expression by precedence climbing over its tokens: unary reads an operand, parse
// joins operands by operator strength, and value resolves names, calling evaluate again for
// macros.
int64_t Preprocessor::evaluate(const std::string& expr, const std::string& where)
{
    // A macro evaluates the macros it names: one that names itself, directly or not, ends here.
    if (evaluating_ >= kMaxMacroDepth)
        throw Error(where + "macro recursion in " + expr);
    // evaluating_ is shared by the nested calls, so it measures the length of a macro chain; this
    // lowers it on exceptions too.
    struct Nest {
        int& depth;
        ~Nest() { --depth; }
    } nest { ++evaluating_ };
    std::vector<Line> one = { { expr, where, 0 } };
    std::vector<Token> toks = tokenize(one);
    size_t pos = 0;
    // Declared before unary, which calls it for parentheses, and assigned further down, before the
    // first use.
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
    // Higher numbers bind tighter. Only their order counts, so the gaps have no effect. -1 means
    // no binary operator, which ends the expression, as a closing parenthesis does.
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
    // Joins two neighbouring tokens when they form a known operator, so & and & give &&. Other
    // pairs stay apart: in 1<-2 the result is <, and the minus is left to unary. An empty result
    // means no operator.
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
            // A weaker operator is left unread for the caller, which holds the matching left side.
            if (p < 0 || p < minPrec)
                return lhs;
            // The length equals the number of tokens, because punctuation tokens are one character
            // each.
            pos += op.size();
            // p + 1 makes equal operators group from the left: in 10 - 3 - 2 the inner call
            // returns 3 at the second minus, giving 7, then 5.
            int64_t rhs = parse(p + 1);
            // The right side has been evaluated by now even when the left one decides the result,
            // since parsing it is what moves pos along.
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

} // namespace rescomp::detail
