#include "platform/win/DisplayText.h"

namespace platform
{

namespace
{

constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026

bool continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset of character `n` of `text` (its size when it has fewer), counting from the start.
size_t offsetOfChar(std::string_view text, size_t n)
{
    size_t i = 0;
    for (size_t seen = 0; i < text.size(); ++i)
        if (!continuation(text[i]) && seen++ == n)
            return i;
    return text.size();
}

// The byte offset where the last `n` characters of `text` start (0 when it has fewer).
size_t offsetOfLastChars(std::string_view text, size_t n)
{
    if (n == 0)
        return text.size();
    size_t seen = 0;
    for (size_t i = text.size(); i-- > 0;)
        if (!continuation(text[i]) && ++seen == n)
            return i;
    return 0;
}

// More than `maxChars` characters, reading no further than needed.
bool longerThan(std::string_view text, size_t maxChars)
{
    if (text.size() <= maxChars)
        return false;
    size_t chars = 0;
    for (char c : text)
        if (!continuation(c) && ++chars > maxChars)
            return true;
    return false;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// One line with its over-long words, then the whole line, shortened.
std::string boundLine(std::string_view line)
{
    std::string out;
    for (size_t i = 0; i < line.size();) {
        size_t end = i;
        while (end < line.size() && blank(line[end]) == blank(line[i]))
            ++end;
        const std::string_view piece = line.substr(i, end - i);
        if (!blank(line[i]) && longerThan(piece, kDisplayWordChars))
            out += ShortenMiddle(piece, kDisplayWordChars);
        else
            out += piece;
        i = end;
    }
    return longerThan(out, kDisplayLineChars) ? ShortenMiddle(out, kDisplayLineChars) : out;
}

} // namespace

std::string ShortenMiddle(std::string_view text, size_t maxChars)
{
    if (!longerThan(text, maxChars))
        return std::string(text);
    if (maxChars == 0)
        return {};
    const size_t kept = maxChars - 1; // the ellipsis is one character
    const size_t head = offsetOfChar(text, (kept + 1) / 2);
    const size_t tail = offsetOfLastChars(text, kept / 2);
    std::string out(text.substr(0, head));
    out += kEllipsis;
    out += text.substr(tail);
    return out;
}

std::string BoundDisplayText(std::string_view text)
{
    std::string out;
    size_t lines = 0;
    for (size_t start = 0; start < text.size();) {
        if (lines == kDisplayLines) {
            out += kEllipsis;
            break;
        }
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        out += boundLine(text.substr(start, end - start));
        ++lines;
        // The line break as it stands: CR LF, LF or CR.
        size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        out += text.substr(end, next - end);
        start = next;
    }
    return out;
}

} // namespace platform
