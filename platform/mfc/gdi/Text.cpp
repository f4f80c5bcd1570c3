// Text output and measurement: TextOut, ExtTextOut, DrawText and the extent queries.
// Layout runs in device pixels with whole-pixel advances per character (no kerning), as
// GDI lays out text; logical results go back through the mapping.
#include "platform/mfc/gdi/internal/Fonts.h"

#include <QGlyphRun>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

using namespace gdi;

namespace
{

// Control characters draw no glyph, but their advance still moves the pen in drawRun.
bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

// One advance per character in device pixels. The extra is added to the last character too, so it
// counts in the width of the run.
std::vector<int> advancesOf(const RealFont& f, const std::u32string& text, int extra)
{
    std::vector<int> adv(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        adv[i] = f.advance(text[i]) + extra;
    return adv;
}

// Adds the half-open range from..to. The end is clamped to the size, so the default means up to
// the end, and an empty range gives 0.
int sum(const std::vector<int>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, v.size());
    if (from >= to)
        return 0;
    return std::accumulate(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to), 0);
}

// On a mono surface the colour is reduced before drawing, so fills and glyphs are black or white
// from the start.
QRgb textRgb(COLORREF c, bool mono)
{
    QRgb q = rgbOf(plainColor(c));
    return mono ? monoOf(q) : q;
}

// What drawRun does besides the glyphs. The two rectangles are borrowed, with null meaning none,
// and must live until drawRun returns.
struct RunOptions {
    bool opaqueCell = false; // fill the character cells with the background colour
    const QRect* clip = nullptr; // device rectangle
    const QRect* opaqueRect = nullptr; // ETO_OPAQUE rectangle (device)
    int prefixIndex = -1; // character underlined by a '&' prefix
    bool prefixOnly = false; // draw only that underline
};

// Draws a run of characters: origin is the reference point on the device, (startX,
// baseline) the run's baseline start in the run's frame, turned by the font's angle.
void drawRun(Dc* dc, const RealFont& f, QPoint origin, double angle, int startX, int baseline,
    const std::u32string& text, const std::vector<int>& adv, const RunOptions& opt)
{
    const int width = sum(adv);
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    // Qt turns clockwise for positive angles because y grows downwards, while the font's angle
    // counts anticlockwise; hence the minus sign.
    frame.rotate(-angle);
    // Widths given by the caller may add up to less than zero; the cell is then empty, not
    // inverted.
    QRect cell(startX, baseline - f.ascent, std::max(width, 0), f.height);
    // Glyphs may reach out of their cell, slanted ones above all, so the area grows by one em on
    // each side and a few pixels more. mapRect yields the upright box around the turned cell. Too
    // small an area would cut glyphs off, because paintOn clips to it.
    QRect area = frame.mapRect(cell.adjusted(-f.ppem - 2, -2, f.ppem + 2, 2)).adjusted(-2, -2, 2, 2);
    // The opaque rectangle is in device coordinates and is not turned, so it joins after the
    // mapping.
    if (opt.opaqueRect)
        area |= *opt.opaqueRect;
    if (opt.clip)
        area &= *opt.clip;
    if (area.isEmpty())
        return;
    // Text ignores the raster operation of the DC, so false is passed.
    paintOn(dc, area, false, [&](QPainter& p, const Surface& s) {
        // Must come before setTransform: the rectangle is in device coordinates and would be
        // turned with the text otherwise. It narrows the clip paintOn has set and does not replace
        // it.
        if (opt.clip)
            p.setClipRect(*opt.clip, Qt::IntersectClip);
        const QRgb fg = textRgb(dc->st.textColor, s.mono);
        const QRgb bk = textRgb(dc->st.bkColor, s.mono);
        // Filled before the transform for the same reason, and before the glyphs so that they lie
        // on top.
        if (opt.opaqueRect)
            p.fillRect(*opt.opaqueRect, QColor::fromRgb(bk));
        p.setTransform(frame);
        if (opt.opaqueCell && width > 0)
            p.fillRect(cell, QColor::fromRgb(bk));
        // Narrows the hint set by paintOn: the font itself may also ask for hard edges.
        p.setRenderHint(QPainter::TextAntialiasing, f.antialias && !s.mono);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (!opt.prefixOnly) {
            // One glyph run per face: characters the font has no glyph for come from the
            // face the font database falls back to.
            struct FaceRun {
                int face;
                QList<quint32> glyphs;
                QList<QPointF> positions;
            };
            // Runs stand in order of first use of a face. Characters of one face share a run even
            // when others stand between them, since each glyph carries its own position.
            std::vector<FaceRun> runs;
            int x = startX;
            for (size_t i = 0; i < text.size(); ++i) {
                if (!isControl(text[i])) {
                    const int face = f.faceOf(text[i]);
                    auto run = std::find_if(
                        runs.begin(), runs.end(), [&](const FaceRun& r) { return r.face == face; });
                    if (run == runs.end())
                        run = runs.insert(runs.end(), FaceRun { face, {}, {} });
                    run->glyphs << f.glyph(text[i]);
                    // The frame below stretches x by xScale, while x is already in final pixels,
                    // so it is divided first. With xScale 1.5, pixel 30 is stored as 20 and lands
                    // on 30 again.
                    run->positions << QPointF(x / f.xScale, baseline);
                }
                // Also for control characters, which leave a gap of their width.
                x += adv[i];
            }
            QTransform glyphFrame = frame;
            if (f.xScale != 1.0)
                glyphFrame.scale(f.xScale, 1.0);
            if (f.synthItalic) {
                // Slant about the baseline.
                glyphFrame.translate(0, baseline);
                // y is negative above the baseline, so a point 10 pixels up moves 2 pixels to the
                // right. Qt applies the last operation first: the baseline is moved to 0, the
                // shear is done, then it is moved back.
                glyphFrame.shear(-0.2, 0);
                glyphFrame.translate(0, -baseline);
            }
            p.setPen(QColor::fromRgb(fg));
            for (const FaceRun& faceRun : runs) {
                // Paint devices (printers) get text they can keep as text.
                QRawFont raw = s.painter ? f.documentFont(faceRun.face) : f.rawFont(faceRun.face);
                // A face without a usable font is left out; the other runs keep their places, as
                // positions were fixed beforehand.
                if (!raw.isValid())
                    continue;
                QGlyphRun run;
                run.setRawFont(raw);
                run.setGlyphIndexes(faceRun.glyphs);
                run.setPositions(faceRun.positions);
                // Set again for each run, because the bold pass below changes it.
                p.setTransform(glyphFrame);
                p.drawGlyphRun(QPointF(0, 0), run);
                if (f.synthBold) {
                    // Bold is imitated by drawing the run again one unit further along the
                    // baseline. The shift is applied before glyphFrame, so it follows the angle of
                    // the text.
                    p.setTransform(QTransform::fromTranslate(1, 0) * glyphFrame);
                    p.drawGlyphRun(QPointF(0, 0), run);
                }
            }
            // The lines are measured in device pixels, so they use the frame without stretch and
            // slant.
            p.setTransform(frame);
            if (f.underline && width > 0)
                p.fillRect(QRect(startX, baseline + f.underlinePos - f.underlineThickness / 2, width,
                               f.underlineThickness),
                    QColor::fromRgb(fg));
            if (f.strikeOut && width > 0)
                p.fillRect(
                    QRect(startX, baseline - f.strikePos, width, f.strikeThickness), QColor::fromRgb(fg));
        }
        // The underline of the prefix starts after the advances of the characters before it. With
        // advances 7, 8 and 6 and index 2 it starts 15 pixels from startX and is 6 wide. It is
        // drawn with prefixOnly too, where the glyphs are left out.
        if (opt.prefixIndex >= 0 && size_t(opt.prefixIndex) < text.size()) {
            int x = startX + sum(adv, 0, size_t(opt.prefixIndex));
            p.fillRect(QRect(x, baseline + f.underlinePos - f.underlineThickness / 2,
                           std::max(1, adv[opt.prefixIndex]), f.underlineThickness),
                QColor::fromRgb(fg));
        }
    });
}

// ---------------------------------------------------------------- DrawText layout

struct Line {
    // One output line. text and adv run in parallel, so both must be replaced together, as
    // makeLine does.
    std::u32string text;
    std::vector<int> adv; // tabs already expanded
    // Used to align the line and to find the widest one.
    int width = 0; // without trailing blanks
    // Index into text of this line, not of the paragraph; -1 for none.
    int prefix = -1;
};

struct Layout {
    std::vector<Line> lines;
    int lineHeight = 0;
};

// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
std::u32string stripPrefixes(const std::u32string& in, int* underlined)
{
    // "&File" gives "File" with index 0, and "A && B" gives "A & B" with -1. With several prefixes
    // the last one wins, and a single '&' at the very end is dropped.
    std::u32string out;
    *underlined = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == U'&' && i + 1 < in.size()) {
            ++i;
            // The character is appended only below, so the present length is the index it will
            // get.
            if (in[i] != U'&')
                *underlined = int(out.size());
        } else if (in[i] == U'&') {
            continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

// Font and spacing shared by all layout steps, so that wrapping, shortening and drawing agree on
// widths. It holds the font by reference and must not outlive it.
struct Measure {
    const RealFont& f;
    int tabWidth; // 0: tabs are plain characters
    int extra;
    // Advances of a piece of text that starts at x = 0 of a line.
    std::vector<int> advances(const std::u32string& s) const
    {
        std::vector<int> adv(s.size());
        int x = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // A tab reaches to the next multiple of tabWidth: at x = 50 with tabs of 40 it is 30
            // wide. On a stop it goes on to the next one, so at x = 40 it is 40 wide.
            if (s[i] == U'\t' && tabWidth > 0)
                adv[i] = ((x / tabWidth) + 1) * tabWidth - x;
            else
                adv[i] = f.advance(s[i]) + extra;
            x += adv[i];
        }
        return adv;
    }
};

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

Line makeLine(const Measure& m, const std::u32string& s, int prefix)
{
    Line l;
    l.text = s;
    l.adv = m.advances(s);
    // Trailing blanks stay in the text but not in the width, so centred and right-aligned lines go
    // by their visible end.
    size_t end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    l.width = sum(l.adv, 0, end);
    l.prefix = prefix;
    return l;
}

// Splits a paragraph into lines no wider than `width`, at blanks; a word wider than the
// line stays whole, or is cut between characters for DT_EDITCONTROL.
void wrap(const Measure& m, const std::u32string& para, int paraPrefix, int width, bool breakWords,
    std::vector<Line>& out)
{
    // An empty paragraph still yields a line, which keeps blank lines in the height.
    if (para.empty()) {
        out.push_back(makeLine(m, para, -1));
        return;
    }
    size_t pos = 0;
    while (pos < para.size()) {
        int x = 0;
        size_t i = pos;
        size_t lastBlank = std::u32string::npos;
        std::u32string probe;
        while (i < para.size()) {
            // The same tab rule as in Measure::advances, with x counted from the start of this
            // line. The two must stay alike, or lines would come out wider than measured here.
            int w;
            if (para[i] == U'\t' && m.tabWidth > 0)
                w = ((x / m.tabWidth) + 1) * m.tabWidth - x;
            else
                w = m.f.advance(para[i]) + m.extra;
            // The first character is accepted even if it is too wide, so each round makes
            // progress. Blanks may hang over the edge, as makeLine leaves them out of the width.
            if (x + w > width && i > pos && !isBlank(para[i]))
                break;
            if (isBlank(para[i]))
                lastBlank = i;
            x += w;
            ++i;
        }
        size_t end, next;
        if (i >= para.size()) {
            end = next = para.size();
        } else if (lastBlank != std::u32string::npos && lastBlank >= pos) {
            end = lastBlank;
            next = lastBlank + 1;
        } else if (breakWords) {
            // At least one character was taken, so the piece is not empty.
            end = next = i;
        } else {
            // No blank to break at: the line takes the rest of the word and ends up wider than
            // asked.
            end = i;
            while (end < para.size() && !isBlank(para[end]))
                ++end;
            next = end;
        }
        std::u32string piece = para.substr(pos, end - pos);
        // Turns the paragraph index into one of this line. Index 7 in a piece that starts at 6
        // becomes 1; a prefix outside the piece gives -1.
        int prefix = (paraPrefix >= int(pos) && paraPrefix < int(end)) ? paraPrefix - int(pos) : -1;
        out.push_back(makeLine(m, piece, prefix));
        pos = next;
        // Further spaces at the break are swallowed, so the next line starts with its word. Tabs
        // are kept, as they position text.
        while (pos < para.size() && para[pos] == U' ')
            ++pos;
    }
}

// Fits a line into `width` with "..." at its end, at a word end, or in the middle of a
// path (keeping the part after the last backslash).
void ellipsize(const Measure& m, Line& line, int width, UINT format)
{
    // A line that fits is left as it is and keeps its prefix underline.
    if (line.width <= width)
        return;
    const std::u32string dots = U"...";
    auto fits = [&](const std::u32string& s) { return sum(m.advances(s)) <= width; };
    std::u32string t = line.text, result;
    if (format & DT_PATH_ELLIPSIS) {
        // The tail keeps its slash, and without any slash the whole text is the tail. For
        // "dir/sub/a.txt" the head is "dir/sub", and the first try is "dir/su.../a.txt".
        size_t slash = t.find_last_of(U"\\/");
        std::u32string head = slash == std::u32string::npos ? std::u32string() : t.substr(0, slash);
        std::u32string tail = slash == std::u32string::npos ? t : t.substr(slash);
        bool done = false;
        // Shortens the head one character at a time, so the first candidate that fits keeps the
        // most. The last try here is dots and tail alone.
        for (size_t keep = head.size(); keep-- > 0;) {
            std::u32string c = head.substr(0, keep) + dots + tail;
            if (fits(c)) {
                result = c;
                done = true;
                break;
            }
        }
        if (!done) {
            std::u32string c = dots + tail;
            if (fits(c)) {
                result = c;
            } else {
                t = c; // still too wide: cut its end as well
                format |= DT_END_ELLIPSIS;
            }
        }
    }
    if (result.empty()) {
        size_t keep = t.size();
        while (keep > 0) {
            --keep;
            // Steps back to a blank and cuts before it, so "open file" becomes "open...".
            // DT_END_ELLIPSIS takes precedence and cuts at any character, which also holds when
            // the path branch above has set it.
            if ((format & DT_WORD_ELLIPSIS) && !(format & DT_END_ELLIPSIS)) {
                while (keep > 0 && !isBlank(t[keep]))
                    --keep;
            }
            std::u32string c = t.substr(0, keep) + dots;
            // With nothing left to cut, the dots alone are used even if they are too wide, which
            // ends the loop.
            if (fits(c) || keep == 0) {
                result = keep == 0 && !fits(c) ? dots : c;
                break;
            }
        }
        if (result.empty())
            result = dots;
    }
    // Rebuilt so that text, advances and width match again. The prefix is given up, as its
    // character may have been cut or moved.
    line = makeLine(m, result, -1);
}

} // namespace

// ---------------------------------------------------------------- output

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const INT* dx)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    std::u32string s = decodeText(text, text ? int(count) : 0);
    // With TA_UPDATECP an empty string takes the long way below, because the current position is
    // still handled there.
    if (s.empty() && !(dc->st.textAlign & TA_UPDATECP)) {
        // Nothing to write: at most the opaque rectangle (FillSolidRect comes this way).
        if ((options & ETO_OPAQUE) && rc) {
            QRect box = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
            paintOn(dc, box, false, [&](QPainter& p, const Surface& surf) {
                p.fillRect(box, QColor::fromRgb(textRgb(dc->st.bkColor, surf.mono)));
            });
        }
        return TRUE;
    }
    // Comes after the early return, so a plain fill does not need a font.
    RealFont f = realizeFor(dc);
    std::vector<int> adv;
    if (dx && text) {
        // Widths given per byte of the string; take one per character. Each character is
        // placed where the sum of the widths before it falls on the device, so their
        // rounding does not add up along the line.
        adv.resize(s.size());
        // The running sum is in logical units and placed is in device pixels. Three widths of 10
        // at a scale of 1/3 end at exactly 10 pixels; rounding each 3.33 by itself would give 9.
        int64_t at = 0;
        int placed = 0;
        for (size_t i = 0; i < s.size() && i < count; ++i) {
            at += dx[i];
            const int next = int(mulDiv(at, std::abs(dc->st.viewportExt.cx), std::abs(dc->st.windowExt.cx)));
            adv[i] = next - placed;
            placed = next;
        }
    } else {
        // Character spacing applies only here; widths passed by the caller are taken as they are.
        adv = advancesOf(f, s, scaleX(dc, dc->st.charExtra));
    }
    const int width = sum(adv);
    const UINT align = dc->st.textAlign;
    // With TA_UPDATECP the position of the DC is the reference and x and y are ignored.
    QPoint ref = (align & TA_UPDATECP) ? toDevice(dc, dc->st.pos.x, dc->st.pos.y) : toDevice(dc, x, y);
    int startX = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole and
    // single bits are not tested.
    switch (align & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
    case TA_RIGHT:
        startX = -width;
        break;
    case TA_CENTER:
        startX = -width / 2;
        break;
    }
    // The baseline is relative to the reference point with y downwards: ascent puts the point at
    // the top of the cell, 0 on the baseline, and -descent at the bottom.
    int baseline = f.ascent; // TA_TOP
    // TA_BASELINE contains the bit of TA_BOTTOM, so it must be tested first and in full.
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (align & TA_BOTTOM)
        baseline = -f.descent;

    // Declared outside the options because opt keeps pointers to it until drawRun is done.
    QRect box;
    if (rc && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        box = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    RunOptions opt;
    // With ETO_OPAQUE the rectangle takes the place of the cell background.
    opt.opaqueCell = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    if ((options & ETO_OPAQUE) && rc)
        opt.opaqueRect = &box;
    if ((options & ETO_CLIPPED) && rc)
        opt.clip = &box;
    if (s.empty() && opt.opaqueRect) {
        paintOn(dc, box, false, [&](QPainter& p, const Surface& surf) {
            p.fillRect(box, QColor::fromRgb(textRgb(dc->st.bkColor, surf.mono)));
        });
    } else if (!s.empty()) {
        drawRun(dc, f, ref, f.angle, startX, baseline, s, adv, opt);
    }

    if (align & TA_UPDATECP) {
        // Left-aligned text moves the position to its end, right-aligned text to its start, and
        // centred text leaves it.
        int move = (align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_LEFT ? width
            : (align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_RIGHT     ? -width
                                                                         : 0;
        // y grows downwards, so the sine is subtracted: a move of 100 at 90 degrees ends 100
        // pixels above the reference.
        double rad = f.angle * M_PI / 180.0;
        QPoint next(ref.x() + int(std::lround(move * std::cos(rad))),
            ref.y() - int(std::lround(move * std::sin(rad))));
        // The DC stores its position in logical units, while the move was worked out in pixels.
        QPoint l = toLogical(dc, next.x(), next.y());
        dc->st.pos = POINT { l.x(), l.y() };
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    // Must be refused here, as the cast to UINT would turn -1 into a huge count.
    if (count < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc || !text)
        return 0;
    std::u32string all = decodeText(text, count);
    RealFont f = realizeFor(dc);
    // DrawText lays out level lines, so the font's own angle is switched off.
    f.angle = 0;
    const int extra = scaleX(dc, dc->st.charExtra);
    int tabWidth = 0;
    // With DT_TABSTOP, bits 8 to 15 hold the tab width in average characters: 0x0400 means 4.
    // Otherwise it is 8. A result of 0 makes tabs plain characters.
    if (format & DT_EXPANDTABS)
        tabWidth = f.aveCharWidth * ((format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8);
    Measure m { f, tabWidth, extra };
    // The same bits are also flags such as DT_NOCLIP, DT_CALCRECT and DT_NOPREFIX. They are
    // cleared before any of those is tested, or a tab width of 4 would be taken for DT_CALCRECT.
    if (format & DT_TABSTOP)
        format &= ~0xFF00u;

    const bool single = format & DT_SINGLELINE;
    const bool prefixes = !(format & DT_NOPREFIX);
    QRect R = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    const int width = R.width();

    // Paragraphs.
    std::vector<std::u32string> paras;
    if (single) {
        paras.push_back(all);
    } else {
        std::u32string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            // CR, LF and the pair CR LF each end one paragraph; the pair is skipped as one, so it
            // gives no extra blank line.
            if (all[i] == U'\r' || all[i] == U'\n') {
                paras.push_back(cur);
                cur.clear();
                if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n')
                    ++i;
            } else {
                cur.push_back(all[i]);
            }
        }
        // A line break at the very end adds no empty paragraph, but an empty text still counts as
        // one line.
        if (!cur.empty() || paras.empty())
            paras.push_back(cur);
    }

    Layout layout;
    layout.lineHeight = f.height + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0);
    for (const std::u32string& raw : paras) {
        int underline = -1;
        std::u32string para = prefixes ? stripPrefixes(raw, &underline) : raw;
        if ((format & DT_WORDBREAK) && !single)
            wrap(m, para, underline, width, (format & DT_EDITCONTROL) != 0, layout.lines);
        else
            layout.lines.push_back(makeLine(m, para, underline));
    }
    // Comes after wrapping and treats each line by itself, so lines that wrap could not break are
    // shortened too.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (Line& l : layout.lines)
            ellipsize(m, l, width, format);
        if ((format & DT_MODIFYSTRING) && layout.lines.size() == 1 && count != 0) {
            // Written back only as far as the caller's string reaches.
            std::string bytes = encodeText(layout.lines[0].text);
            size_t room = count < 0 ? std::strlen(text) : size_t(count);
            // The dots can make the result longer than the original; then nothing is written. For
            // a counted string the terminator is added only if there is room left, while for a
            // terminated one the old terminator's place is available.
            if (bytes.size() <= room) {
                char* out = const_cast<char*>(text);
                std::memcpy(out, bytes.data(), bytes.size());
                if (bytes.size() < room || count < 0)
                    out[bytes.size()] = 0;
            }
        }
    }

    int maxWidth = 0;
    for (const Line& l : layout.lines)
        maxWidth = std::max(maxWidth, l.width);
    const int total = int(layout.lines.size()) * layout.lineHeight;

    int top = R.top();
    // Vertical alignment applies to single lines only. A 16 pixel line in a 30 pixel rectangle
    // starts 7 below the top. QRect::bottom is the last row inside, so the lower edge is bottom +
    // 1.
    if (single && (format & DT_VCENTER))
        top = R.top() + (R.height() - layout.lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = R.bottom() + 1 - layout.lineHeight;

    const double fy = factorY(dc);
    auto toLogicalHeight = [&](int h) { return unscaleY(dc, h); };

    // Measures and returns without drawing. With a negative factor the logical axis runs the other
    // way, so the size is subtracted to keep the far edge on the proper side.
    if (format & DT_CALCRECT) {
        // The rectangle keeps its left and top; right and bottom bound the text.
        int wl = unscaleX(dc, maxWidth), hl = toLogicalHeight(total);
        rc->right = rc->left + (factorX(dc) < 0 ? -wl : wl);
        rc->bottom = rc->top + (fy < 0 ? -hl : hl);
        return hl;
    }

    RunOptions base;
    base.opaqueCell = dc->st.bkMode == OPAQUE;
    // Lives outside the loop because the options of each line point to it.
    QRect clipRect = R;
    if (!(format & DT_NOCLIP))
        base.clip = &clipRect;
    const bool hidePrefix = format & DT_HIDEPREFIX;
    const bool prefixOnly = format & DT_PREFIXONLY;
    int y = top;
    for (const Line& l : layout.lines) {
        // The first line is drawn even if it does not fit. With lines of 16 in a height of 40,
        // those at 0 and 16 are drawn, and the third would end at 48 and is left out.
        if ((format & DT_EDITCONTROL) && !single && y + layout.lineHeight > R.bottom() + 1 && y > R.top())
            break; // a partly visible last line is left out
        int x = R.left();
        if (format & DT_CENTER)
            x = R.left() + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = R.right() + 1 - l.width;
        RunOptions opt = base;
        opt.prefixIndex = hidePrefix ? -1 : l.prefix;
        opt.prefixOnly = prefixOnly;
        // The origin is the top left of the line, so the baseline lies one ascent below it. An
        // empty line only takes up its height.
        if (!l.text.empty())
            drawRun(dc, f, QPoint(x, y), 0, 0, f.ascent, l.text, l.adv, opt);
        y += layout.lineHeight;
    }
    // For a moved line the result is the distance from the top of the rectangle to the bottom of
    // the text: 7 + 16 = 23 in the example above, before conversion to logical units.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return toLogicalHeight(top - R.top() + layout.lineHeight);
    return toLogicalHeight(total);
}

// ---------------------------------------------------------------- measurement

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE out)
{
    // A null text is accepted with a count of 0 and gives width 0 with the full font height.
    Dc* dc = dcOf(hdc);
    if (!dc || !out || count < 0 || (!text && count > 0))
        return FALSE;
    std::u32string s = decodeText(text, count);
    RealFont f = realizeFor(dc);
    // Summed in device pixels and converted once, so the result matches what ExtTextOut draws and
    // rounding does not build up.
    int w = sum(advancesOf(f, s, scaleX(dc, dc->st.charExtra)));
    out->cx = unscaleX(dc, w);
    out->cy = unscaleY(dc, f.height);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE out)
{
    return GetTextExtentPoint32(hdc, text, count, out);
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out || count < 0 || (!text && count > 0))
        return FALSE;
    std::u32string s = decodeText(text, count);
    RealFont f = realizeFor(dc);
    std::vector<int> adv = advancesOf(f, s, scaleX(dc, dc->st.charExtra));
    int x = 0, fitted = 0;
    for (size_t i = 0; i < adv.size(); ++i) {
        x += adv[i];
        // Converts the running total, not the single width, so each dx entry is the extent from
        // the start of the string.
        int lx = unscaleX(dc, x);
        if (dx)
            dx[i] = lx;
        // The second condition stops the count at the first character that does not fit, even if a
        // later total were smaller. Widths of 10 and a limit of 25 give 2.
        if (lx <= maxExtent && fitted == int(i))
            fitted = int(i) + 1;
    }
    if (fit)
        *fit = fitted;
    // The size covers the whole string, whatever the limit was.
    out->cx = unscaleX(dc, x);
    out->cy = unscaleY(dc, f.height);
    return TRUE;
}

// Width of a single line in which tabs jump to stops measured from its start. The two extents are
// packed into one DWORD, width in the low word and height in the high word, so each has only 16
// bits.
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabPositions, const INT* tabStops)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (!text && count > 0))
        return 0;
    std::u32string s = decodeText(text, count);
    RealFont f = realizeFor(dc);
    int x = 0;
    int defaultTab = 8 * f.aveCharWidth;
    for (char32_t c : s) {
        if (c == U'\t') {
            int next = -1;
            for (int i = 0; i < tabPositions && tabStops; ++i) {
                int stop = scaleX(dc, tabStops[i]);
                // A single stop repeats along the line: at x = 50 a stop of 40 leads to 80.
                if (tabPositions == 1) {
                    next = stop > 0 ? ((x / stop) + 1) * stop : -1;
                    break;
                }
                // With several stops the first one beyond x is taken, so they are expected in
                // ascending order.
                if (stop > x) {
                    next = stop;
                    break;
                }
            }
            // Past the last stop, or without usable stops, tabs fall on multiples of eight average
            // characters. A tab thus moves forward from x even if it stands on a stop.
            x = next > x ? next : ((x / std::max(1, defaultTab)) + 1) * defaultTab;
        } else {
            x += f.advance(c);
        }
    }
    return DWORD(MAKELONG(unscaleX(dc, x), unscaleY(dc, f.height)));
}

// Takes the metrics in device pixels and converts the heights and widths through the mapping;
// fields not listed here are passed on as they are.
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    RealFont f = realizeFor(dc);
    TEXTMETRIC tm = textMetricOf(f);
    // Logical units.
    tm.tmHeight = unscaleY(dc, tm.tmHeight);
    tm.tmAscent = unscaleY(dc, tm.tmAscent);
    tm.tmDescent = unscaleY(dc, tm.tmDescent);
    tm.tmInternalLeading = unscaleY(dc, tm.tmInternalLeading);
    tm.tmExternalLeading = unscaleY(dc, tm.tmExternalLeading);
    tm.tmAveCharWidth = unscaleX(dc, tm.tmAveCharWidth);
    tm.tmMaxCharWidth = unscaleX(dc, tm.tmMaxCharWidth);
    *out = tm;
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR out)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    RealFont f = realizeFor(dc);
    const std::string& name = f.windowsFace;
    // Without a buffer the result is the size needed, terminator included; with one it is the
    // number of characters copied, without it. "Courier" gives 8 and 7.
    if (!out)
        return int(name.size()) + 1;
    if (size <= 0)
        return 0;
    // Leaves room for the terminator: a size of 4 stores "Cou" and returns 3.
    size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(out, name.data(), n);
    out[n] = 0;
    return int(n);
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out || last < first)
        return FALSE;
    RealFont f = realizeFor(dc);
    // Both ends are included, so the caller's array needs last - first + 1 entries. Codes go to
    // the font as character values and do not pass through decodeText.
    for (UINT c = first; c <= last; ++c)
        out[c - first] = unscaleX(dc, f.advance(char32_t(c)));
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT out)
{
    return GetCharWidth32(hdc, first, last, out);
}
