/*
 * Turns the text of a skin file into named sections, each with six colours and an optional style
 * sheet, and refuses the whole file at the first error. readSkinFile loads the bytes and hands
 * them to parseSkinFile, which runs a Parser: it first reads the lines into sections, then goes
 * over the finished sections, replacing the @names in each sheet by that section's colours and
 * checking the result for lengths past the limits. The caller's SkinFile is written only after
 * both passes succeed; a fault in the text comes back as false with a message that names the line
 * or section.
 */
#include "platform/outside/skin/SkinFile.h"

#include "platform/win/SmallFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

namespace skin
{

namespace
{

constexpr size_t kMaxSkinBytes = 256 * 1024;

// The cast to unsigned char matters: tolower is undefined for the negative values that bytes above
// 127 have where char is signed.
std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes exactly # and six hex digits. #ff8000 builds the number 0xff8000, which RGB reorders to
// 0x0080ff because a COLORREF keeps red in its low byte.
std::optional<COLORREF> parseColor(std::string_view v)
{
    if (v.size() != 7 || v[0] != '#')
        return std::nullopt;
    unsigned rgb = 0;
    for (char c : v.substr(1)) {
        if (!std::isxdigit((unsigned char)c))
            return std::nullopt;
        rgb = rgb * 16 + (unsigned)(std::isdigit((unsigned char)c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string hexOf(COLORREF c)
{
    char buf[8];
    snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

struct ColorKey {
    const char* name;
    COLORREF SkinColors::*field;
};

// A key's place here is its bit in the parser's seen mask, and the names must be lower case
// because keys are lowered before they are compared.
const ColorKey kColorKeys[] = {
    { "face", &SkinColors::face },
    { "text", &SkinColors::text },
    { "controlface", &SkinColors::controlFace },
    { "controltext", &SkinColors::controlText },
    { "highlight", &SkinColors::highlight },
    { "highlighttext", &SkinColors::highlightText },
};
constexpr unsigned kAllColors = (1u << std::size(kColorKeys)) - 1;

// Puts the section's colours in for their @names.
bool substituteColors(const std::string& sheet, const SkinColors& colors, std::string* out, std::string* bad)
{
    out->clear();
    for (size_t i = 0; i < sheet.size();) {
        if (sheet[i] != '@') {
            *out += sheet[i++];
            continue;
        }
        // A name runs over letters only: @face; stops at the semicolon, while @facecolor is one
        // unknown name. A lone @ is an empty name and fails too, even inside a comment of the
        // sheet.
        size_t j = i + 1;
        while (j < sheet.size() && std::isalpha((unsigned char)sheet[j]))
            ++j;
        std::string name = lower(std::string_view(sheet).substr(i + 1, j - i - 1));
        const ColorKey* key = nullptr;
        for (const ColorKey& k : kColorKeys)
            if (name == k.name)
                key = &k;
        if (!key) {
            *bad = sheet.substr(i, j - i);
            return false;
        }
        *out += hexOf(colors.*(key->field));
        i = j;
    }
    return true;
}

// The sizes the kit draws. Skinned windows are dialogs whose controls keep the places and
// sizes the program gives them (a push button is some 23 pixels high, an icon button 36): a
// skin colours them and gives borders, rounded corners and some room around the text. A
// larger length leaves a control blank or lays it over its neighbours, and one of millions of
// pixels costs gigabytes to lay out and draw; a skin that asks for one is not what its author
// meant, so it is refused whole and the windows keep the look they have.
constexpr double kMaxLengthPx = 32;
constexpr double kMaxFontPx = 32;
constexpr double kMaxRelative = 2; // em, ex
// Turns the pixel limits into points: 32 px are 24 pt.
constexpr double kPointsPerPixel = 0.75;

bool identifierChar(char c)
{
    return std::isalnum((unsigned char)c) || c == '_' || c == '-';
}

// Properties whose plain numbers are pixels: the box model, sizes and offsets, and the sizes
// of a widget set through qproperty-* (font and font-weight take weights; the other numbers
// of qproperty-* are the widget's own, a range or a count).
bool lengthProperty(const std::string& property)
{
    if (property == "font" || property == "font-weight")
        return false;
    const bool own = property.rfind("qproperty-", 0) == 0;
    static const char* const boxParts[] = { "width", "height", "padding", "margin", "border", "radius",
        "spacing", "size", "left", "top", "right", "bottom", "outline" };
    static const char* const ownParts[] = { "width", "height", "size", "margin", "spacing", "geometry" };
    // The name must come in lower case. qproperty-iconsize matches through "size", while
    // qproperty-maximum matches no part, so its plain number is free.
    if (own)
        return std::any_of(std::begin(ownParts), std::end(ownParts),
            [&](const char* part) { return property.find(part) != std::string::npos; });
    return std::any_of(std::begin(boxParts), std::end(boxParts),
        [&](const char* part) { return property.find(part) != std::string::npos; });
}

std::string numberText(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The first length of the sheet past what the kit draws, as "line N: <property> <value> is
// more than ...", or "" when there is none. Comments, strings, url(...) and selectors are not
// lengths; within a declaration a number with the unit px, pt, em or ex, or a plain number of
// a length property, is one. `firstLine` is the file's line of the sheet's first line.
std::string lengthBeyondBounds(const std::string& sheet, int firstLine)
{
    int line = firstLine;
    // Jumps over text that may hold newlines go through here, or the line numbers in messages
    // would fall behind.
    auto skipTo = [&](size_t from, size_t to) {
        line += (int)std::count(sheet.begin() + (long)from, sheet.begin() + (long)to, '\n');
        return to;
    };
    int depth = 0;
    std::string property; // of the declaration being read, lower case
    bool inValue = false;
    for (size_t i = 0; i < sheet.size();) {
        const char c = sheet[i];
        if (c == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
            const size_t end = sheet.find("*/", i + 2);
            i = skipTo(i, end == std::string::npos ? sheet.size() : end + 2);
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string; j can then pass the end, hence the min below.
            while (j < sheet.size() && sheet[j] != c)
                j += sheet[j] == '\\' ? 2 : 1;
            i = skipTo(i, std::min(j + 1, sheet.size()));
            continue;
        }
        if (depth > 0 && inValue && lower(std::string_view(sheet).substr(i, 4)) == "url(") {
            const size_t end = sheet.find(')', i);
            i = skipTo(i, end == std::string::npos ? sheet.size() : end + 1);
            continue;
        }
        line += c == '\n';
        if (c == '{' || c == '}' || c == ';') {
            depth += c == '{' ? 1 : c == '}' ? (depth > 0 ? -1 : 0) : 0;
            property.clear();
            inValue = false;
            ++i;
            continue;
        }
        if (depth == 0) {
            ++i;
            continue;
        }
        if (!inValue) {
            if (c == ':') {
                inValue = true;
                // Text gathered since the last brace or semicolon, with its line breaks and
                // indentation, becomes a bare name such as padding-left.
                property = lower(trim(property));
            } else {
                property += c;
            }
            ++i;
            continue;
        }
        // A number starts a token (with its sign): not inside a name, a #colour or another
        // number.
        const size_t digits = (c == '-' || c == '+') ? i + 1 : i;
        // -3px starts at its sign and .5em at its dot, but the 32 in #320000 and the 1 in h1 do
        // not start a number.
        const bool starts = digits < sheet.size()
            && (std::isdigit((unsigned char)sheet[digits])
                || (sheet[digits] == '.' && digits + 1 < sheet.size()
                    && std::isdigit((unsigned char)sheet[digits + 1])))
            && (i == 0 || (!identifierChar(sheet[i - 1]) && sheet[i - 1] != '#' && sheet[i - 1] != '.'));
        if (!starts) {
            ++i;
            continue;
        }
        size_t j = digits;
        while (j < sheet.size() && (std::isdigit((unsigned char)sheet[j]) || sheet[j] == '.'))
            ++j;
        size_t u = j;
        while (u < sheet.size() && std::isalpha((unsigned char)sheet[u]))
            ++u;
        const std::string unit = lower(std::string_view(sheet).substr(j, u - j));
        const bool font = property == "font" || property == "font-size";
        const double pixels = font ? kMaxFontPx : kMaxLengthPx;
        // 0 means unchecked, as for the 700 in "font: 700 12px" or a number with another unit such
        // as ms.
        double limit = 0;
        if (unit == "px" || (unit.empty() && lengthProperty(property)))
            limit = pixels;
        else if (unit == "pt")
            limit = pixels * kPointsPerPixel;
        else if (unit == "em" || unit == "ex")
            limit = kMaxRelative;
        const double value = std::strtod(sheet.substr(i, j - i).c_str(), nullptr);
        if (limit > 0 && !(std::fabs(value) <= limit))
            return "line " + std::to_string(line) + ": " + property + " " + sheet.substr(i, u - i)
                + " is more than a skin may give (" + numberText(limit) + unit + ")";
        i = u;
    }
    return {};
}

struct Parser {
    SkinFile file;
    // Runs parallel to file.sections: each push to one goes with a push to the other.
    std::vector<int> sheetLines; // the file's line of each section's sheet (0: none)
    std::string error;

    bool fail(int line, const std::string& what)
    {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool run(std::string_view text)
    {
        std::string section;
        // Points into file.sections and becomes invalid once the vector grows, so a new header
        // clears it and sets it again after the push. Null before the first section and inside
        // [skin].
        SkinSection* current = nullptr;
        unsigned seen = 0;
        int currentLine = 0;
        int line = 0;
        // Must run before current and seen are reset, at a new header and at the end of the text.
        // The error names the header's line, not the one where the lack was noticed.
        auto finishSection = [&]() {
            if (current && seen != kAllColors)
                return fail(currentLine, "section [" + current->name + "] lacks a colour");
            return true;
        };
        size_t pos = 0;
        // The main loop and the style sheet loop share this, so line and pos stay in step. A last
        // line without a newline is still given; pos then lies past the end and the next call
        // returns false.
        auto nextLine = [&](std::string_view* out) {
            if (pos >= text.size())
                return false;
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            *out = text.substr(pos, end - pos);
            if (!out->empty() && out->back() == '\r')
                out->remove_suffix(1);
            pos = end + 1;
            ++line;
            return true;
        };
        std::string_view raw;
        while (nextLine(&raw)) {
            std::string_view l = trim(raw);
            if (l.empty() || l[0] == ';' || l[0] == '#')
                continue;
            if (l[0] == '[') {
                if (l.back() != ']' || l.size() < 3)
                    return fail(line, "a section name in brackets expected");
                if (!finishSection())
                    return false;
                // Compared in lower case, while name below keeps the spelling of the file.
                section = lower(trim(l.substr(1, l.size() - 2)));
                current = nullptr;
                seen = 0;
                if (section != "skin") {
                    std::string name(trim(l.substr(1, l.size() - 2)));
                    for (const SkinSection& s : file.sections)
                        if (lower(s.name) == section)
                            return fail(line, "section [" + name + "] given twice");
                    file.sections.push_back(SkinSection { name, {}, {} });
                    sheetLines.push_back(0);
                    current = &file.sections.back();
                    currentLine = line;
                }
                continue;
            }
            size_t eq = l.find('=');
            if (eq == std::string_view::npos)
                return fail(line, "\"key = value\" expected");
            std::string key = lower(trim(l.substr(0, eq)));
            std::string_view value = trim(l.substr(eq + 1));
            if (section.empty())
                return fail(line, "a key outside any section");
            // Past the empty test, a null current can only mean [skin].
            if (!current) {
                if (key == "name")
                    file.title = std::string(value);
                continue; // other facts about the skin are kept for people
            }
            if (key == "stylesheet") {
                if (value.substr(0, 2) != "<<" || trim(value.substr(2)).empty())
                    return fail(line, "StyleSheet = <<WORD expected");
                std::string_view word = trim(value.substr(2));
                int startLine = line;
                std::string sheet;
                bool closed = false;
                while (nextLine(&raw)) {
                    // The closing word may be indented but must match in case. Lines before it are
                    // stored untrimmed, so blank lines and ones starting with # or ; stay in the
                    // sheet.
                    if (trim(raw) == word) {
                        closed = true;
                        break;
                    }
                    sheet.append(raw);
                    sheet += '\n';
                }
                if (!closed)
                    return fail(startLine, "the style sheet has no closing " + std::string(word));
                current->styleSheet = std::move(sheet);
                sheetLines[file.sections.size() - 1] = startLine + 1;
                continue;
            }
            size_t k = 0;
            while (k < std::size(kColorKeys) && key != kColorKeys[k].name)
                ++k;
            if (k == std::size(kColorKeys))
                return fail(line, "unknown key \"" + std::string(trim(l.substr(0, eq))) + "\"");
            std::optional<COLORREF> c = parseColor(value);
            if (!c)
                return fail(line, "a colour #RRGGBB expected");
            current->colors.*(kColorKeys[k].field) = *c;
            seen |= 1u << k;
        }
        if (!finishSection())
            return false;
        if (file.sections.empty())
            return fail(line, "no skin section");
        // Done only after the last line is read, because a section's colours may stand below its
        // sheet.
        for (size_t n = 0; n < file.sections.size(); ++n) {
            SkinSection& s = file.sections[n];
            std::string sheet, bad;
            if (!substituteColors(s.styleSheet, s.colors, &sheet, &bad)) {
                error = "[" + s.name + "]: the style sheet names an unknown colour " + bad;
                return false;
            }
            // Colours replaced above add no newlines, so the line numbers still hold. An empty
            // error means the sheet passed.
            error = lengthBeyondBounds(sheet, sheetLines[n]);
            if (!error.empty())
                return false;
            s.styleSheet = std::move(sheet);
        }
        return true;
    }
};

} // namespace

// Ignores case. The pointer goes into sections and is valid only while that vector is unchanged;
// null when no name matches.
const SkinSection* SkinFile::section(std::string_view name) const
{
    std::string key = lower(name);
    for (const SkinSection& s : sections)
        if (lower(s.name) == key)
            return &s;
    return nullptr;
}

// On failure out stays untouched, so a caller can keep the skin it has. error may be null.
bool parseSkinFile(std::string_view text, SkinFile* out, std::string* error)
{
    Parser p;
    if (!p.run(text)) {
        if (error)
            *error = p.error;
        return false;
    }
    *out = std::move(p.file);
    return true;
}

// fileError separates the two kinds of failure: non-zero when the file could not be read, 0 when
// it was read but its text was refused. Like error, it may be null.
bool readSkinFile(const std::string& path, SkinFile* out, std::string* error, int* fileError)
{
    std::string bytes;
    const int err = platform::ReadSmallRegularFile(path, kMaxSkinBytes, bytes);
    if (fileError)
        *fileError = err;
    if (err) {
        if (error)
            *error = path + ": "
                + (err == EFBIG ? std::string("larger than a skin file may be") : std::strerror(err));
        return false;
    }
    std::string why;
    if (!parseSkinFile(bytes, out, &why)) {
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return true;
}

} // namespace skin
