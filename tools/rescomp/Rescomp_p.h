#pragma once
// The resource compiler's inside: the preprocessor, the tokens, the resource model the parser
// builds and the generator reads, and the parser.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp::detail
{

namespace fs = std::filesystem;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- built-in names

// The numbers of the platform's identifiers a script may name (styles, messages, ids).
const std::map<std::string, uint32_t>& builtins();
// The window-class names a script may name.
const std::map<std::string, std::string>& builtinStrings();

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

    void run(const fs::path& file, bool directivesOnly);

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

    static bool isDirective(const std::string& s);
    static std::string trim(const std::string& s);

    // Removes // and /* */ comments outside string literals, keeping line breaks.
    static std::string stripComments(const std::string& s);
    void directive(
        const std::string& body, const fs::path& file, int line, std::vector<Cond>& conds, bool active);

    bool isDefined(const std::string& name) const;
    bool evalCondition(std::string expr, const std::string& where);

public:
    // Integer expression with the C operators resource scripts use.
    int64_t evaluate(const std::string& expr, const std::string& where);

private:
    void include(const std::string& spec, const fs::path& from, const std::string& where);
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

// Resource numbers are 32-bit; arithmetic on them wraps around instead of overflowing.
constexpr int64_t kLargestNumber = 0xFFFFFFFF;
int64_t wrapAdd(int64_t a, int64_t b);
int64_t wrapSub(int64_t a, int64_t b);
int64_t wrapMul(int64_t a, int64_t b);
int64_t wrapDiv(int64_t a, int64_t b);
int64_t wrapMod(int64_t a, int64_t b);

// A quoted string from s[i] (the opening quote), escapes decoded; i ends past the closing quote.
std::string decodeString(const std::string& s, size_t& i, const std::string& where);
std::vector<Token> tokenize(const std::vector<Line>& lines);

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

    Script parse();

private:
    std::vector<Token> toks_;
    size_t pos_ = 0;
    Preprocessor& pp_;
    fs::path dir_;
    Script script_;

    const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    const Token& next();
    [[noreturn]] void fail(const std::string& what) const;
    static std::string upper(std::string s);
    bool isWord(const char* w, size_t ahead = 0) const;
    bool isPunct(const char* p) const { return peek().kind == Tok::Punct && peek().text == p; }
    bool accept(const char* p);
    void expect(const char* p);
    bool isBegin() const { return isWord("BEGIN") || isPunct("{"); }
    bool isEnd() const { return isWord("END") || isPunct("}"); }
    void expectBegin();
    void expectEnd();
    bool isMacroString(const Token& t) const;
    std::string macroString(const std::string& name) const;
    std::string stringArg();

    // A name or numeric id.
    int64_t symbol(const std::string& name, int depth = 0);
    int64_t primary();
    int64_t mul();
    int64_t add();
    int64_t andExpr();
    int64_t expr();
    int number() { return (int)expr(); }

    // Style expression applied to a default: "A | NOT B" adds A and removes B.
    uint32_t style(uint32_t base);
    Name resName();
    void skipLoadOptions();
    void skipBlock();
    std::vector<unsigned char> readFile(const std::string& spec);
    // The statements, one function per resource kind (ParseDialog.cpp, ParseMenu.cpp,
    // ParseVersion.cpp).
    void statement();
    void stringTable();
    void dialog(const Name& name, bool ex);
    Control control(bool ex);
    uint32_t menuOptions();
    std::vector<MenuNode> menuItems(bool ex);
    void menu(const Name& name, bool ex);
    void accelerators(const Name& name);
    void versionBlock(VersionRes& v, const std::string& block);
    void version(const Name& name);
    void dlgInit(const Name& name);
    void toolbar(const Name& name);
};

// ---------------------------------------------------------------- generator

void generate(const Script& s, const std::string& scriptName, std::ostream& o);

} // namespace rescomp::detail
