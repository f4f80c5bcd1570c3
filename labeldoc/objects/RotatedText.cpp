#include "labeldoc/objects/RotatedText.h"

#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/TextFont.h"

#include <cmath>
#include <cstdlib>

namespace
{
int widthOf(CDC* dc, const std::string& s)
{
    return s.empty() ? 0 : dc->GetTextExtent(s.c_str(), int(s.size())).cx;
}

std::string expandTabs(const std::string& line)
{
    std::string out;
    for (char c : line) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

size_t nextChar(const std::string& s, size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Breaks one word that does not fit into pieces that do (at least one character each).
void breakWord(
    CDC* dc, const std::string& word, int maxWidth, std::vector<std::string>& lines, std::string& rest)
{
    size_t start = 0;
    while (start < word.size()) {
        size_t end = nextChar(word, start);
        while (end < word.size() && widthOf(dc, word.substr(start, nextChar(word, end) - start)) <= maxWidth)
            end = nextChar(word, end);
        if (end >= word.size()) {
            rest = word.substr(start);
            return;
        }
        lines.push_back(word.substr(start, end - start));
        start = end;
    }
}
} // namespace

std::vector<std::string> WrapLines(CDC* dc, const std::string& text, int maxWidth)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string para = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        para = expandTabs(para);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp + 1 - i);
            i = sp == std::string::npos ? para.size() : sp + 1;
            std::string trimmed = word;
            while (!trimmed.empty() && trimmed.back() == ' ')
                trimmed.pop_back();
            if (widthOf(dc, line + trimmed) <= maxWidth) {
                line += word;
                continue;
            }
            if (!line.empty()) {
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                lines.push_back(line);
                line.clear();
            }
            if (widthOf(dc, trimmed) <= maxWidth)
                line = word;
            else
                breakWord(dc, word, maxWidth, lines, line);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
    return lines;
}

void DrawTurnedText(
    CDC* dc, const CString& text, const RECT& box, const LOGFONT& lf, LONG height, int turn, UINT flags)
{
    const bool sideways = turn == 90 || turn == 270;
    const int boxWidth = std::abs(box.right - box.left), boxHeight = std::abs(box.top - box.bottom);
    const int width = sideways ? boxHeight : boxWidth, depth = sideways ? boxWidth : boxHeight;
    if (width < 1 || depth < 1)
        return;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double a = turn * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);

    CFont upright;
    CreateTextFont(upright, lf, height);
    CFont* oldFont = dc->SelectObject(&upright);
    const std::string all((LPCTSTR)text, size_t(text.GetLength()));
    std::vector<std::string> lines = WrapLines(dc, all, width);
    std::vector<int> widths;
    for (const std::string& line : lines)
        widths.push_back(widthOf(dc, line));
    const int lineHeight = dc->GetTextExtent("Ag", 2).cy;

    CFont turned;
    // Escapement runs with the logical y axis: under y-up units a negative value turns
    // the glyphs counter-clockwise on the page.
    CreateTextFont(turned, lf, height, -LONG(turn) * 10);
    dc->SelectObject(&turned);
    const UINT align = flags & 3;
    for (size_t i = 0; i < lines.size(); ++i) {
        const long long top = (long long)i * lineHeight;
        if (lineHeight <= 0 || top + lineHeight > depth)
            break;
        const int left = align == DT_CENTER ? (width - widths[i]) / 2
            : align == DT_RIGHT             ? width - widths[i]
                                            : 0;
        // The line's top-left in the text's own frame (y down), relative to the box centre.
        const double u = left - width / 2.0, v = double(top) - depth / 2.0;
        const int x = TruncToInt(cx + u * c + v * s), y = TruncToInt(cy + u * s - v * c);
        dc->TextOut(x, y, lines[i].c_str(), int(lines[i].size()));
    }
    dc->SelectObject(oldFont);
}
