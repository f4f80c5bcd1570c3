#include "platform/outside/skin/SkinFile.h"

#include "platform/win/SmallFile.h"

#include <cctype>
#include <cstring>
#include <optional>

namespace skin
{

namespace
{

constexpr size_t kMaxSkinBytes = 256 * 1024;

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

struct Parser {
    SkinFile file;
    std::string error;

    bool fail(int line, const std::string& what)
    {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool run(std::string_view text)
    {
        std::string section;
        SkinSection* current = nullptr;
        unsigned seen = 0;
        int currentLine = 0;
        int line = 0;
        auto finishSection = [&]() {
            if (current && seen != kAllColors)
                return fail(currentLine, "section [" + current->name + "] lacks a colour");
            return true;
        };
        size_t pos = 0;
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
                section = lower(trim(l.substr(1, l.size() - 2)));
                current = nullptr;
                seen = 0;
                if (section != "skin") {
                    std::string name(trim(l.substr(1, l.size() - 2)));
                    for (const SkinSection& s : file.sections)
                        if (lower(s.name) == section)
                            return fail(line, "section [" + name + "] given twice");
                    file.sections.push_back(SkinSection { name, {}, {} });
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
        for (SkinSection& s : file.sections) {
            std::string sheet, bad;
            if (!substituteColors(s.styleSheet, s.colors, &sheet, &bad)) {
                error = "[" + s.name + "]: the style sheet names an unknown colour " + bad;
                return false;
            }
            s.styleSheet = std::move(sheet);
        }
        return true;
    }
};

} // namespace

const SkinSection* SkinFile::section(std::string_view name) const
{
    std::string key = lower(name);
    for (const SkinSection& s : sections)
        if (lower(s.name) == key)
            return &s;
    return nullptr;
}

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

bool readSkinFile(const std::string& path, SkinFile* out, std::string* error)
{
    std::string bytes;
    if (int err = platform::ReadSmallRegularFile(path, kMaxSkinBytes, bytes)) {
        if (error)
            *error = path + ": " + std::strerror(err);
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
