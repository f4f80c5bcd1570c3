/*
 * Checks, repairs, splits and joins the names and paths of the layout, working on bytes but never
 * cutting a UTF-8 sequence in two. utf8Length is the common judge of what counts as a character:
 * isValidName refuses what it refuses, and sanitizedName puts "_" there. splitDiscPath passes each
 * name through isValidName, while childDiscPath only joins and expects a good parent and name.
 */
#include "writer/layout/DiscPath.h"

#include <cstdint>

namespace writer
{

namespace
{

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i);
    if (b < 0x80)
        return 1;
    size_t length;
    uint32_t cp;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // Keeps the loop below from reading past the end when a sequence is cut off.
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // Smallest code point for each length, indexed by length. It refuses overlong forms: C0 80
    // decodes to 0, below the 0x80 that two bytes need.
    static const uint32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size();) {
        uint8_t b = static_cast<uint8_t>(name[i]);
        // Testing only the first byte of a sequence is enough, since continuation bytes are 0x80
        // or above.
        if (b < 0x20 || b == '\\' || b == '/')
            return false;
        size_t length = utf8Length(name, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string sanitizedName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string out;
    for (size_t i = 0; i < name.size();) {
        uint8_t b = static_cast<uint8_t>(name[i]);
        size_t length = utf8Length(name, i);
        if (b < 0x20 || b == '\\' || b == '/' || length == 0) {
            out += '_';
            // Only one byte is skipped, so a good character right after a bad byte is kept.
            i += 1;
        } else {
            out.append(name.substr(i, length));
            i += length;
        }
    }
    if (out.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        // out[cut] is the first byte dropped; if it is a continuation byte, the cut moves back to
        // the start of its character. 254 ASCII bytes and a two-byte character are cut to 254, not
        // 255.
        while (cut > 0 && (static_cast<uint8_t>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::string uniqueName(const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    if (!taken(name))
        return name;
    // A dot in front does not start an extension: ".profile" becomes ".profile~1", while "a.txt"
    // becomes "a~1.txt".
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (unsigned n = 1;; ++n) {
        const std::string suffix = "~" + std::to_string(n) + extension;
        // The stem is cut afresh for each number, since the suffix grows with it. A 251-byte stem
        // with ".txt" keeps 249 bytes beside "~1.txt".
        std::string head = stem;
        if (head.size() + suffix.size() > kMaxNameBytes) {
            size_t cut = suffix.size() < kMaxNameBytes ? kMaxNameBytes - suffix.size() : 0;
            while (cut > 0 && (static_cast<uint8_t>(head[cut]) & 0xC0) == 0x80)
                --cut;
            head.resize(cut);
        }
        std::string candidate = head + suffix;
        if (candidate.size() <= kMaxNameBytes && !taken(candidate))
            return candidate;
    }
}

bool splitDiscPath(std::string_view path, std::vector<std::string>* names)
{
    names->clear();
    if (path.empty() || path[0] != '\\')
        return false;
    if (path.size() == 1)
        return true;
    size_t start = 1;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view name
            = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Refuses empty names too, so "\a\" and "\a\\b" are malformed. On false, `names` may hold
        // the names before the bad one.
        if (!isValidName(name))
            return false;
        names->emplace_back(name);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::string childDiscPath(std::string_view parent, std::string_view name)
{
    std::string path(parent);
    if (path != "\\")
        path += '\\';
    return path.append(name);
}

} // namespace writer
