/*
 * Turns text into wrapped lines and draws them, with the layout held in page units as doubles.
 * LayOutText cuts the text into paragraphs of whole characters, Measurer gives their advances from
 * a font made at a fixed large size, and wrap and makeLine settle the line ends. Rounding to the
 * surface's units waits until DrawTextLayout, which takes each line's spacing from
 * LogicalAdvances. The caller must already have selected the matching font into the drawing
 * context.
 */
#include "labeldoc/objects/TextLayout.h"

#include "labeldoc/objects/TextFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

// The height the font is measured at: whole-unit advances at this size round by far less
// than any device shows.
constexpr LONG kMeasureHeight = 4096;
// Characters measured in one call (the extents are 32-bit sums).
constexpr size_t kMeasureChunk = 1024;

const char kReplacement[] = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence at s[i], or 0 when none starts there.
size_t sequenceAt(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    // C0, C1 and F5 upwards begin no valid sequence; they and stray continuation bytes give 0.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    // n is at least 2 here, so this byte exists. E0 80 80 passes the continuation check above but
    // is refused below, because 80 is less than A0.
    const unsigned char next = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90)
        || (c == 0xF4 && next >= 0x90))
        return 0; // overlong forms, surrogates, beyond U+10FFFF
    return n;
}

// A paragraph as characters: where each starts in the text, and its length.
struct Paragraph {
    std::string text;
    std::vector<size_t> starts;
    size_t length(size_t i) const
    {
        return (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i];
    }
    char first(size_t i) const { return text[starts[i]]; }
    bool blank(size_t i) const { return first(i) == ' ' || first(i) == '\t'; }
};

class Measurer
{
public:
    explicit Measurer(const LOGFONT& lf)
    {
        m_dc.CreateCompatibleDC(nullptr);
        LOGFONT measured = lf;
        const LONG height = std::labs(lf.lfHeight);
        // Page units per measured unit: a height of 1024 gives 0.25, so a measured advance of 2000
        // counts as 500. Height 0 leaves the size to GDI and is measured unscaled.
        m_unit = height ? double(height) / kMeasureHeight : 1.0;
        if (height) {
            measured.lfHeight = lf.lfHeight < 0 ? -kMeasureHeight : kMeasureHeight;
            // An explicit character width must grow with the height, or the measured glyphs would
            // have other proportions; 0 stays 0.
            measured.lfWidth = LONG(std::lround(lf.lfWidth / m_unit));
        }
        CreateTextFont(m_font, measured, measured.lfHeight);
        m_old = m_dc.SelectObject(&m_font);
        TEXTMETRIC tm {};
        m_dc.GetTextMetrics(&tm);
        m_lineHeight = tm.tmHeight * m_unit;
        m_tab = 8 * tm.tmAveCharWidth * m_unit;
    }
    // The old font goes back first because m_font is destroyed before m_dc, and GDI does not
    // delete a font that is still selected.
    ~Measurer() { m_dc.SelectObject(m_old); }

    double lineHeight() const { return m_lineHeight; }
    double tab() const { return m_tab; }

    // The advance of every character of the paragraph, page units.
    std::vector<double> advances(const Paragraph& p)
    {
        std::vector<double> out;
        out.reserve(p.starts.size());
        std::vector<int> ends;
        for (size_t from = 0; from < p.starts.size(); from += kMeasureChunk) {
            const size_t to = std::min(p.starts.size(), from + kMeasureChunk);
            const size_t begin = p.starts[from];
            const size_t end = to < p.starts.size() ? p.starts[to] : p.text.size();
            ends.assign(end - begin, 0);
            SIZE size {};
            ::GetTextExtentExPoint(
                m_dc.m_hDC, p.text.c_str() + begin, int(end - begin), 0, nullptr, ends.data(), &size);
            // The entries are running extents from the start of the chunk, so each advance is a
            // difference: 10, 25, 31 give 10, 15, 6 before scaling. The count restarts at 0 with
            // each chunk.
            int previous = 0;
            for (size_t i = 0; i < to - from; ++i) {
                out.push_back((ends[i] - previous) * m_unit);
                previous = ends[i];
            }
        }
        return out;
    }

private:
    CDC m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
    double m_unit = 1;
    double m_lineHeight = 0;
    double m_tab = 0;
};

// Distance from x to the next tab stop, for tab above 0. With stops every 800, x = 900 gives 700,
// and x = 800 gives a full 800, not 0.
double tabAdvance(double tab, double x)
{
    return (std::floor(x / tab) + 1) * tab - x;
}

// Builds the line from characters from..to-1. Tabs are worked out again from the line's own start,
// as wrap does, so both agree on positions. Trailing blanks keep their advances but not their
// width: 10, 12 and a blank of 5 give width 22.
TextLine makeLine(const Paragraph& p, const std::vector<double>& adv, double tab, size_t from, size_t to)
{
    TextLine line;
    if (from >= to)
        return line;
    const size_t end = to < p.starts.size() ? p.starts[to] : p.text.size();
    line.text = p.text.substr(p.starts[from], end - p.starts[from]);
    double x = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = p.first(i) == '\t' && tab > 0 ? tabAdvance(tab, x) : adv[i];
        line.advances.push_back(w);
        x += w;
        if (!p.blank(i))
            line.width = x;
    }
    return line;
}

// Splits a paragraph into lines no wider than width: at blanks, or between the characters
// of a word wider than the line; spaces that open a wrapped line are dropped.
void wrap(const Paragraph& p, const std::vector<double>& adv, double tab, double width, TextLayout& out)
{
    const size_t n = p.starts.size();
    // An empty paragraph still yields one line, so blank lines in the text take up height.
    if (n == 0) {
        out.lines.emplace_back();
        return;
    }
    size_t pos = 0;
    while (pos < n) {
        double x = 0;
        size_t i = pos;
        size_t lastBlank = SIZE_MAX;
        while (i < n) {
            const double w = p.first(i) == '\t' && tab > 0 ? tabAdvance(tab, x) : adv[i];
            // Requiring i > pos puts at least one character on a line, so the loop advances even
            // at width 0. Blanks may run past the edge without causing a break. At width 100 with
            // advances of 30, "aa bb" stops at the first b (120) and breaks at the blank; "aaaa"
            // has no blank and splits into "aaa" and "a".
            if (x + w > width && i > pos && !p.blank(i))
                break;
            if (p.blank(i))
                lastBlank = i;
            x += w;
            ++i;
        }
        size_t end, next;
        if (i >= n) {
            end = next = n;
        } else if (lastBlank != SIZE_MAX) {
            // The breaking blank belongs to neither line. If it is the first character of the
            // line, end equals pos and makeLine returns an empty line.
            end = lastBlank;
            next = lastBlank + 1;
        } else {
            end = next = i;
        }
        out.lines.push_back(makeLine(p, adv, tab, pos, end));
        pos = next;
        // Only spaces are dropped; a tab stays and indents the wrapped line. A paragraph's own
        // leading spaces survive, as this runs only after a line has been made.
        while (pos < n && p.first(pos) == ' ')
            ++pos;
    }
}

} // namespace

TextLayout LayOutText(const std::string& text, const LOGFONT& lf, int width)
{
    TextLayout layout;
    Measurer measure(lf);
    layout.lineHeight = measure.lineHeight();
    Paragraph p;
    auto endParagraph = [&] {
        // A negative box width counts by its magnitude; converting to double first keeps abs from
        // overflowing on INT_MIN.
        wrap(p, measure.advances(p), measure.tab(), std::abs(double(width)), layout);
        p = Paragraph();
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            endParagraph();
            // CR LF is one break, a lone CR or LF one each, so a doubled CR LF leaves an empty
            // paragraph between.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        const size_t n = sequenceAt(text, i);
        // Offsets refer to the paragraph's own text, not the source: a stray byte moves the source
        // on by 1 but adds 3 bytes here.
        p.starts.push_back(p.text.size());
        if (n)
            p.text.append(text, i, n);
        else
            p.text += kReplacement;
        i += n ? n : 1;
    }
    // A last paragraph, or the only one of an empty text; a text ending in a line break
    // has nothing after it.
    if (!p.starts.empty() || layout.lines.empty())
        endParagraph();
    return layout;
}

std::vector<int> LogicalAdvances(const TextLine& line, double scale)
{
    std::vector<int> dx(line.advances.size());
    double at = 0;
    long long previous = 0;
    for (size_t i = 0; i < dx.size(); ++i) {
        at += line.advances[i];
        // Rounds the running position, not the single advance: three advances of 1.4 at scale 1
        // end at 1, 3 and 4, giving 1, 2, 1, where rounding each would lose a unit.
        const long long next = std::llround(at * scale);
        dx[i] = int(next - previous);
        previous = next;
    }
    return dx;
}

void DrawTextLayout(CDC* dc, const TextLayout& layout, int x, int y, double scale, double down, UINT align,
    double boxWidth, double boxDepth, const RECT* clip)
{
    const UINT oldAlign = dc->SetTextAlign(TA_TOP | TA_LEFT | TA_NOUPDATECP);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // A partly visible last line is left out; the first is drawn as far as it shows.
        if (i > 0 && double(i + 1) * layout.lineHeight > boxDepth)
            break;
        const TextLine& line = layout.lines[i];
        if (line.text.empty())
            continue;
        const double offset = align == DT_CENTER ? (boxWidth - line.width) / 2
            : align == DT_RIGHT                  ? boxWidth - line.width
                                                 : 0;
        std::vector<int> dx = LogicalAdvances(line, scale);
        const int lx = int(std::lround(x + offset * scale));
        const int ly = int(std::lround(y + double(i) * layout.lineHeight * down));
        dc->ExtTextOut(
            lx, ly, clip ? ETO_CLIPPED : 0, clip, line.text.c_str(), UINT(line.text.size()), dx.data());
    }
    dc->SetTextAlign(oldAlign);
}
