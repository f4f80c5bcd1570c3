/*
 * Turns INI text into one flat map and answers lookups from it. load reads the bytes and passes
 * them to parse, which first drops whatever the map held. parse joins the lower-cased section and
 * key into one string, and text and number build the same string, so both sides must fold names
 * alike.
 */
#include "labeldoc/document/StockIni.h"

#include "platform/win/SmallFile.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace
{
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}
} // namespace

bool StockIni::load(const std::string& path)
{
    values_.clear();
    std::string bytes;
    if (platform::ReadSmallRegularFile(path, kMaxBytes, bytes) != 0)
        return false;
    parse(bytes);
    return true;
}

void StockIni::parse(const std::string& bytes)
{
    values_.clear();
    std::string section;
    bool inSection = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        const std::string line
            = trim(bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // For "[Label.1]" the bracket is at 8, so 7 characters from index 1 give "label.1";
            // without a bracket the rest of the line is the name.
            section = lower(trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            inSection = true;
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        std::string value = trim(line.substr(eq + 1));
        // The length check keeps a lone quote from serving as both ends.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing entry alone, so the first of two equal keys wins. No line
        // contains '\n', so it parts section from key without ambiguity.
        values_.emplace(section + '\n' + lower(trim(line.substr(0, eq))), value);
    }
}

std::string StockIni::text(
    const std::string& section, const std::string& key, const std::string& fallback) const
{
    auto it = values_.find(lower(section) + '\n' + lower(key));
    return it == values_.end() ? fallback : it->second;
}

int StockIni::number(const std::string& section, const std::string& key, int fallback) const
{
    auto it = values_.find(lower(section) + '\n' + lower(key));
    if (it == values_.end() || it->second.empty())
        return fallback;
    const std::string& v = it->second;
    size_t i = 0;
    bool negative = false;
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        ++i;
    }
    long long n = 0;
    // Capping at INT_MAX + 1 after each digit keeps n from overflowing, and the extra one lets
    // "-2147483648" come out exactly.
    for (; i < v.size() && std::isdigit((unsigned char)v[i]); ++i)
        n = std::min<long long>(n * 10 + (v[i] - '0'), (long long)INT_MAX + 1);
    n = negative ? -n : n;
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n)));
}
