// Face mapping and font metrics.
#include "platform/mfc/gdi/internal/Fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace gdi
{

namespace
{

// ---------------------------------------------------------------- the pinned faces

struct FaceFile {
    const char* dir;
    const char* file;
    const char* family; // for the fallback through the font database
    bool bold;
    bool italic;
};

// Only files of fonts-liberation and fonts-dejavu-core, so no other installed variant
// changes what text looks like or measures.
const char* kLiberation = "/usr/share/fonts/truetype/liberation/";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

const FaceFile kFaces[] = {
    { kLiberation, "LiberationSans-Regular.ttf", "Liberation Sans", false, false }, // 0
    { kLiberation, "LiberationSans-Bold.ttf", "Liberation Sans", true, false },
    { kLiberation, "LiberationSans-Italic.ttf", "Liberation Sans", false, true },
    { kLiberation, "LiberationSans-BoldItalic.ttf", "Liberation Sans", true, true },
    { kLiberation, "LiberationSerif-Regular.ttf", "Liberation Serif", false, false }, // 4
    { kLiberation, "LiberationSerif-Bold.ttf", "Liberation Serif", true, false },
    { kLiberation, "LiberationSerif-Italic.ttf", "Liberation Serif", false, true },
    { kLiberation, "LiberationSerif-BoldItalic.ttf", "Liberation Serif", true, true },
    { kLiberation, "LiberationMono-Regular.ttf", "Liberation Mono", false, false }, // 8
    { kLiberation, "LiberationMono-Bold.ttf", "Liberation Mono", true, false },
    { kLiberation, "LiberationMono-Italic.ttf", "Liberation Mono", false, true },
    { kLiberation, "LiberationMono-BoldItalic.ttf", "Liberation Mono", true, true },
    { kLiberation, "LiberationSansNarrow-Regular.ttf", "Liberation Sans Narrow", false, false }, // 12
    { kLiberation, "LiberationSansNarrow-Bold.ttf", "Liberation Sans Narrow", true, false },
    { kLiberation, "LiberationSansNarrow-Italic.ttf", "Liberation Sans Narrow", false, true },
    { kLiberation, "LiberationSansNarrow-BoldItalic.ttf", "Liberation Sans Narrow", true, true },
    { kDejaVu, "DejaVuSans.ttf", "DejaVu Sans", false, false }, // 16
    { kDejaVu, "DejaVuSans-Bold.ttf", "DejaVu Sans", true, false },
    { kDejaVu, "DejaVuSerif.ttf", "DejaVu Serif", false, false }, // 18
    { kDejaVu, "DejaVuSerif-Bold.ttf", "DejaVu Serif", true, false },
    { kDejaVu, "DejaVuSansMono.ttf", "DejaVu Sans Mono", false, false }, // 20
    { kDejaVu, "DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", true, false },
};

// A family: its four styles (-1 = made from the regular or bold one).
struct Family {
    int regular, bold, italic, boldItalic;
    const char* windowsName; // the face reported when a name is not known
};

const Family kSans { 0, 1, 2, 3, "Arial" };
const Family kSerif { 4, 5, 6, 7, "Times New Roman" };
const Family kMono { 8, 9, 10, 11, "Courier New" };
const Family kNarrow { 12, 13, 14, 15, "Arial Narrow" };
const Family kDejaVuSans { 16, 17, -1, -1, "Tahoma" };
const Family kDejaVuSerif { 18, 19, -1, -1, "DejaVu Serif" };
const Family kDejaVuMono { 20, 21, -1, -1, "DejaVu Sans Mono" };

struct Alias {
    const char* name; // lower case
    const char* canonical;
    const Family* family;
};

const Alias kAliases[] = {
    { "arial", "Arial", &kSans },
    { "helvetica", "Helvetica", &kSans },
    { "ms sans serif", "MS Sans Serif", &kSans },
    { "microsoft sans serif", "Microsoft Sans Serif", &kSans },
    { "ms shell dlg", "MS Shell Dlg", &kSans },
    { "ms shell dlg 2", "MS Shell Dlg 2", &kSans },
    { "system", "System", &kSans },
    { "small fonts", "Small Fonts", &kSans },
    { "arial unicode ms", "Arial Unicode MS", &kSans },
    { "liberation sans", "Liberation Sans", &kSans },
    { "arial narrow", "Arial Narrow", &kNarrow },
    { "liberation sans narrow", "Liberation Sans Narrow", &kNarrow },
    { "times new roman", "Times New Roman", &kSerif },
    { "times", "Times", &kSerif },
    { "ms serif", "MS Serif", &kSerif },
    { "roman", "Roman", &kSerif },
    { "liberation serif", "Liberation Serif", &kSerif },
    { "courier new", "Courier New", &kMono },
    { "courier", "Courier", &kMono },
    { "fixedsys", "Fixedsys", &kMono },
    { "terminal", "Terminal", &kMono },
    { "lucida console", "Lucida Console", &kMono },
    { "consolas", "Consolas", &kMono },
    { "liberation mono", "Liberation Mono", &kMono },
    { "tahoma", "Tahoma", &kDejaVuSans },
    { "verdana", "Verdana", &kDejaVuSans },
    { "segoe ui", "Segoe UI", &kDejaVuSans },
    { "trebuchet ms", "Trebuchet MS", &kDejaVuSans },
    { "lucida sans unicode", "Lucida Sans Unicode", &kDejaVuSans },
    { "symbol", "Symbol", &kDejaVuSans },
    { "wingdings", "Wingdings", &kDejaVuSans },
    { "marlett", "Marlett", &kDejaVuSans },
    { "dejavu sans", "DejaVu Sans", &kDejaVuSans },
    { "dejavu serif", "DejaVu Serif", &kDejaVuSerif },
    { "dejavu sans mono", "DejaVu Sans Mono", &kDejaVuMono },
};

// ---------------------------------------------------------------- face data

int16_t be16(const QByteArray& t, int off)
{
    if (off + 2 > t.size())
        return 0;
    return int16_t((uint8_t(t[off]) << 8) | uint8_t(t[off + 1]));
}
uint16_t beU16(const QByteArray& t, int off)
{
    return uint16_t(be16(t, off));
}

struct FaceData {
    bool loaded = false;
    QByteArray data; // the file; empty when the font database supplied the face
    QRawFont prototype; // fallback only
    int upem = 2048;
    int winAscent = 1854, winDescent = 434;
    int hheaAscender = 1854, hheaDescender = -434, lineGap = 67;
    int advanceMax = 2048;
    int avgWidth = 904; // design units
    int underlinePos = -217, underlineThickness = 150;
    int strikePos = 530, strikeSize = 102;
    bool fixedPitch = false;
};

std::mutex gFaceMutex;
FaceData gFaceData[std::size(kFaces)];

// Design-unit advances, for the weighted average width of the lower-case letters.
int weightedAverage(QRawFont& design)
{
    static const int weights[27] = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56,
        71, 31, 10, 18, 3, 18, 2, 166 };
    QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyz ");
    QList<quint32> glyphs = design.glyphIndexesForString(chars);
    if (glyphs.size() != chars.size())
        return 0;
    QList<QPointF> adv = design.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    double sum = 0;
    for (int i = 0; i < 27; ++i)
        sum += adv[i].x() * weights[i];
    return int(std::lround(sum / 1000));
}

const FaceData& faceData(int index)
{
    std::lock_guard<std::mutex> lock(gFaceMutex);
    FaceData& fd = gFaceData[index];
    if (fd.loaded)
        return fd;
    fd.loaded = true;
    const FaceFile& ff = kFaces[index];
    QFile file(QString::fromUtf8(ff.dir) + QString::fromUtf8(ff.file));
    QRawFont raw;
    if (file.open(QIODevice::ReadOnly)) {
        fd.data = file.readAll();
        raw.loadFromData(fd.data, 1000, QFont::PreferNoHinting);
    }
    if (!raw.isValid()) {
        QFont f(QString::fromUtf8(ff.family));
        f.setBold(ff.bold);
        f.setItalic(ff.italic);
        f.setPixelSize(1000);
        raw = QRawFont::fromFont(f);
        fd.data.clear();
        fd.prototype = raw;
    }
    if (!raw.isValid())
        return fd;
    QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), os2 = raw.fontTable("OS/2"),
               post = raw.fontTable("post");
    fd.upem = beU16(head, 18) ? beU16(head, 18) : 2048;
    fd.hheaAscender = be16(hhea, 4);
    fd.hheaDescender = be16(hhea, 6);
    fd.lineGap = be16(hhea, 8);
    fd.advanceMax = beU16(hhea, 10);
    if (os2.size() >= 78) {
        fd.winAscent = beU16(os2, 74);
        fd.winDescent = beU16(os2, 76);
        fd.strikeSize = be16(os2, 26);
        fd.strikePos = be16(os2, 28);
    } else {
        fd.winAscent = fd.hheaAscender;
        fd.winDescent = -fd.hheaDescender;
    }
    fd.underlinePos = be16(post, 8);
    fd.underlineThickness = be16(post, 10);
    fd.fixedPitch = post.size() >= 16 && (beU16(post, 12) || beU16(post, 14));
    QRawFont design = raw;
    design.setPixelSize(fd.upem);
    int avg = weightedAverage(design);
    if (avg <= 0 && os2.size() >= 4)
        avg = be16(os2, 2);
    fd.avgWidth = avg > 0 ? avg : fd.upem / 2;
    return fd;
}

// Per-thread cache of sized faces and of glyph lookups.
struct ThreadFaces {
    std::map<std::pair<int, int>, QRawFont> sized;
    std::unordered_map<uint64_t, std::pair<quint32, double>> glyphs; // face << 32 | char
};
ThreadFaces& threadFaces()
{
    thread_local ThreadFaces t;
    return t;
}

QRawFont sizedFace(int face, int ppem)
{
    ThreadFaces& t = threadFaces();
    auto key = std::make_pair(face, ppem);
    auto it = t.sized.find(key);
    if (it != t.sized.end())
        return it->second;
    const FaceData& fd = faceData(face);
    QRawFont raw;
    if (!fd.data.isEmpty())
        raw.loadFromData(fd.data, ppem, QFont::PreferNoHinting);
    else if (fd.prototype.isValid()) {
        raw = fd.prototype;
        raw.setPixelSize(ppem);
    }
    if (t.sized.size() > 256)
        t.sized.clear();
    t.sized.emplace(key, raw);
    return raw;
}

// Glyph and advance in design units.
std::pair<quint32, double> glyphInfo(int face, char32_t c)
{
    ThreadFaces& t = threadFaces();
    uint64_t key = (uint64_t(face) << 32) | c;
    auto it = t.glyphs.find(key);
    if (it != t.glyphs.end())
        return it->second;
    const FaceData& fd = faceData(face);
    QRawFont design = sizedFace(face, fd.upem);
    std::pair<quint32, double> info { 0, 0.0 };
    if (design.isValid()) {
        char32_t cp = c;
        QString s = QString::fromUcs4(&cp, 1);
        quint32 glyphs[2] = { 0, 0 };
        int n = 2;
        if (design.glyphIndexesForChars(s.constData(), int(s.size()), glyphs, &n) && n >= 1) {
            info.first = glyphs[0];
            QPointF adv;
            if (design.advancesForGlyphIndexes(&info.first, &adv, 1, QRawFont::UseDesignMetrics))
                info.second = adv.x();
        }
    }
    if (t.glyphs.size() > 65536)
        t.glyphs.clear();
    t.glyphs.emplace(key, info);
    return info;
}

std::string lower(const char* s)
{
    std::string out;
    for (; *s; ++s)
        out.push_back(char(std::tolower(static_cast<unsigned char>(*s))));
    // Trim the blanks some callers leave around names.
    size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

int scaled(int designUnits, int ppem, int upem)
{
    return int(std::lround(double(designUnits) * ppem / upem));
}

} // namespace

// ---------------------------------------------------------------- realisation

RealFont realize(const LOGFONT& lf, double scaleX, double scaleY, bool monoTarget)
{
    RealFont f;
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string name = lower(face);
    const Family* family = nullptr;
    for (const Alias& a : kAliases) {
        if (name == a.name) {
            family = a.family;
            f.windowsFace = a.canonical;
            break;
        }
    }
    if (!family) {
        int fam = lf.lfPitchAndFamily & 0xF0;
        if (fam == FF_ROMAN)
            family = &kSerif;
        else if (fam == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH)
            family = &kMono;
        else
            family = &kSans;
        f.windowsFace = family->windowsName;
    }
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;
    int pick = wantBold ? (wantItalic ? family->boldItalic : family->bold)
                        : (wantItalic ? family->italic : family->regular);
    if (pick < 0) {
        pick = wantBold ? family->bold : family->regular;
        f.synthItalic = wantItalic;
    }
    if (pick < 0) {
        pick = family->regular;
        f.synthBold = wantBold;
    }
    f.face = pick;
    const FaceData& fd = faceData(pick);

    // Height: negative = em height, positive = cell height (ascent + descent), 0 = default.
    double sy = std::fabs(scaleY), sx = std::fabs(scaleX);
    long h = lf.lfHeight;
    if (h == 0)
        h = 16;
    double dev = std::fabs(double(h)) * sy;
    int ppem
        = h < 0 ? int(std::lround(dev)) : int(std::lround(dev * fd.upem / (fd.winAscent + fd.winDescent)));
    f.ppem = std::clamp(ppem, 1, 4096);
    f.ascent = scaled(fd.winAscent, f.ppem, fd.upem);
    f.descent = scaled(fd.winDescent, f.ppem, fd.upem);
    f.height = f.ascent + f.descent;
    f.internalLeading = std::max(0, f.height - f.ppem);
    int gap = fd.lineGap - ((fd.winAscent + fd.winDescent) - (fd.hheaAscender - fd.hheaDescender));
    f.externalLeading = std::max(0, scaled(gap, f.ppem, fd.upem));
    int naturalAve = std::max(1, scaled(fd.avgWidth, f.ppem, fd.upem));
    if (lf.lfWidth != 0) {
        double want = std::fabs(double(lf.lfWidth)) * sx;
        f.xScale = std::clamp(want / (double(fd.avgWidth) * f.ppem / fd.upem), 0.01, 100.0);
    }
    f.aveCharWidth = lf.lfWidth != 0 ? std::max(1, int(std::lround(naturalAve * f.xScale))) : naturalAve;
    f.maxCharWidth = std::max(1, int(std::lround(scaled(fd.advanceMax, f.ppem, fd.upem) * f.xScale)));
    f.underlinePos = std::max(1, -scaled(fd.underlinePos, f.ppem, fd.upem));
    f.underlineThickness = std::max(1, scaled(fd.underlineThickness, f.ppem, fd.upem));
    f.strikePos = std::max(1, scaled(fd.strikePos, f.ppem, fd.upem));
    f.strikeThickness = std::max(1, scaled(fd.strikeSize, f.ppem, fd.upem));
    f.underline = lf.lfUnderline != 0;
    f.strikeOut = lf.lfStrikeOut != 0;
    f.weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
    f.charSet = lf.lfCharSet;
    f.pitchAndFamily = BYTE((fd.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | (lf.lfPitchAndFamily & 0xF0));
    f.angle = lf.lfEscapement / 10.0;
    f.antialias = !monoTarget && lf.lfQuality != NONANTIALIASED_QUALITY;
    return f;
}

RealFont realizeFor(Dc* dc)
{
    Font* font = dc->st.font ? dc->st.font : static_cast<Font*>(stockObject(SYSTEM_FONT));
    Surface s = surfaceOf(dc);
    return realize(font->lf, factorX(dc), factorY(dc), s.mono);
}

int RealFont::advance(char32_t c) const
{
    const FaceData& fd = faceData(face);
    double design = glyphInfo(face, c).second;
    int a = int(std::lround(design * ppem / fd.upem * xScale));
    if (synthBold && a > 0)
        a += 1;
    return a;
}

quint32 RealFont::glyph(char32_t c) const
{
    return glyphInfo(face, c).first;
}

QRawFont RealFont::rawFont() const
{
    return sizedFace(face, ppem);
}

TEXTMETRIC textMetricOf(const RealFont& f)
{
    TEXTMETRIC tm {};
    tm.tmHeight = f.height;
    tm.tmAscent = f.ascent;
    tm.tmDescent = f.descent;
    tm.tmInternalLeading = f.internalLeading;
    tm.tmExternalLeading = f.externalLeading;
    tm.tmAveCharWidth = f.aveCharWidth;
    tm.tmMaxCharWidth = f.maxCharWidth;
    tm.tmWeight = f.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f.synthItalic || kFaces[f.face].italic ? 0xFF : 0;
    tm.tmUnderlined = f.underline ? 0xFF : 0;
    tm.tmStruckOut = f.strikeOut ? 0xFF : 0;
    // TMPF_FIXED_PITCH (1) is set for variable pitch; 2 vector, 4 TrueType.
    BYTE pitch = (f.pitchAndFamily & 3) == FIXED_PITCH ? 0 : 1;
    tm.tmPitchAndFamily = BYTE(pitch | 2 | 4 | (f.pitchAndFamily & 0xF0));
    tm.tmCharSet = f.charSet;
    return tm;
}

// ---------------------------------------------------------------- text encoding

std::u32string decodeText(const char* text, int count)
{
    if (!text)
        return {};
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    QString s = QString::fromUtf8(text, qsizetype(n));
    std::u32string out;
    out.reserve(size_t(s.size()));
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

std::string encodeText(const std::u32string& text)
{
    QString s = QString::fromUcs4(text.data(), qsizetype(text.size()));
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace gdi
