// Face mapping and font metrics.
#include "platform/mfc/gdi/internal/Fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace gdi
{

namespace
{

// ---------------------------------------------------------------- the pinned faces

struct FaceFile {
    // Ends with a slash, since faceData joins it to the file name with nothing between.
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

// The position in this table is the face's index, which the Family records below refer to by
// number. Inserting or moving an entry means renumbering them. Indexes from the table's size
// upward belong to the installed faces.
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
    // Indexes into kFaces. Regular must be a real index, because realize ends its search for a
    // style there.
    int regular, bold, italic, boldItalic;
    const char* windowsName; // the face reported when a name is not known
};

const Family kSans { 0, 1, 2, 3, "Arial" };
const Family kSerif { 4, 5, 6, 7, "Times New Roman" };
const Family kMono { 8, 9, 10, 11, "Courier New" };
const Family kNarrow { 12, 13, 14, 15, "Arial Narrow" };
// The table holds no slanted files for the DejaVu families, so italic is -1 and realize asks for a
// synthetic slant on the upright face.
const Family kDejaVuSans { 16, 17, -1, -1, "Tahoma" };
const Family kDejaVuSerif { 18, 19, -1, -1, "DejaVu Serif" };
const Family kDejaVuMono { 20, 21, -1, -1, "DejaVu Sans Mono" };

struct Alias {
    // Compared with the output of lower(), so an entry with a capital letter would never match.
    const char* name; // lower case
    const char* canonical;
    const Family* family;
};

// realize searches this list before the installed families, so a name found here gets its pinned
// face even where a family of that very name is installed.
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

// ---------------------------------------------------------------- TrueType tables

// The tables of a font file that measuring needs, read straight from the file's bytes (no
// font database: measuring works on any thread, with or without a GUI application).
class FontTables
{
public:
    explicit FontTables(const QByteArray& data)
        : d_(data)
    {
    }

    // Offset and length of a table; false when it is missing or runs past the file.
    bool find(const char* tag, uint32_t& off, uint32_t& len) const
    {
        // A font file starts with a 12-byte header, holding the table count at offset 4, followed
        // by 16-byte records of tag, checksum, offset and length.
        if (d_.size() < 12)
            return false;
        const uint32_t n = u16(4);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t rec = 12 + 16 * i;
            if (rec + 16 > size())
                return false;
            if (std::memcmp(d_.constData() + rec, tag, 4) == 0) {
                off = u32(rec + 8);
                len = u32(rec + 12);
                // The length is compared with what remains after the offset, because the sum of
                // the two could wrap in 32 bits.
                return off <= size() && len <= size() - off;
            }
        }
        return false;
    }
    uint32_t size() const { return uint32_t(d_.size()); }
    // Font files are big-endian: the bytes 08 00 read as 2048. A read just past the end of the
    // data gives 0, so a truncated table reads as zeros.
    uint16_t u16(uint32_t at) const
    {
        if (at + 2 > size())
            return 0;
        return uint16_t((uint8_t(d_[at]) << 8) | uint8_t(d_[at + 1]));
    }
    // Descenders and underline positions are stored as two's complement: 0xFE4E is -434.
    int16_t s16(uint32_t at) const { return int16_t(u16(at)); }
    uint32_t u32(uint32_t at) const { return (uint32_t(u16(at)) << 16) | u16(at + 2); }

private:
    // Not owned: the byte array must outlive this object, which is why instances are short-lived
    // locals.
    const QByteArray& d_;
};

// Everything measured about one face, in design units of which upem make an em. The defaults stay
// in force when a face cannot be loaded, so that realize still has usable, non-zero values to
// divide by.
struct FaceData {
    bool loaded = false;
    QByteArray data; // the file
    QRawFont prototype; // only when the file is missing and the font database supplied the face
    int upem = 2048;
    int winAscent = 1854, winDescent = 434;
    int hheaAscender = 1854, hheaDescender = -434, lineGap = 67;
    int advanceMax = 2048;
    int avgWidth = 904; // design units
    int underlinePos = -217, underlineThickness = 150;
    int strikePos = 530, strikeSize = 102;
    bool fixedPitch = false;
    // Character map and horizontal metrics.
    uint32_t cmap = 0, cmapFormat = 0;
    uint32_t hmtx = 0, hmtxLen = 0, numHMetrics = 0, numGlyphs = 0;

    // Glyphs and advances of the first 256 characters, looked up once.
    uint32_t latinGlyph[256] = {};
    int latinAdvance[256] = {};

    // Glyph 0 means that the face lacks the character. Below 256 the answer comes from the array,
    // which holds zeros until readTables has filled it.
    uint32_t glyphOf(char32_t c) const
    {
        if (c < 256)
            return latinGlyph[c];
        return lookupGlyph(c);
    }

    // Walks the character map in the file. readTables uses it to fill the array behind glyphOf, so
    // it must not call glyphOf itself.
    uint32_t lookupGlyph(char32_t c) const
    {
        if (!cmap)
            return 0;
        FontTables t(data);
        if (cmapFormat == 4) {
            // Format 4 has 16-bit character codes, so nothing beyond the basic plane can be in it.
            if (c > 0xFFFF)
                return 0;
            const uint32_t segX2 = t.u16(cmap + 6);
            // The segment data is four parallel arrays of segX2 bytes each, with a spare 16-bit
            // word after the first. Three segments make segX2 6: the ends start at cmap + 14, the
            // starts at + 22, the deltas at + 28 and the ranges at + 34.
            const uint32_t ends = cmap + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                           ranges = deltas + segX2;
            for (uint32_t i = 0; i < segX2 / 2; ++i) {
                // Segments are sorted by their end, so the first one ending at or after c is the
                // only candidate. If it starts after c, the character falls into a gap.
                if (c > t.u16(ends + 2 * i))
                    continue;
                const uint32_t start = t.u16(starts + 2 * i);
                if (c < start)
                    return 0;
                const uint16_t delta = t.u16(deltas + 2 * i), range = t.u16(ranges + 2 * i);
                // The delta is added modulo 65536: character 0x41 with delta 0xFFE3 gives glyph
                // 0x24. Without the 16-bit cast the carry would stay in.
                if (range == 0)
                    return uint16_t(c + delta);
                // The range is a byte distance from its own slot in the array to the glyph of the
                // segment's first character, with two bytes for each character after it. A 0 found
                // there means missing, so the delta is not added to it.
                uint32_t at = ranges + 2 * i + range + 2 * (c - start);
                uint16_t g = t.u16(at);
                return g ? uint16_t(g + delta) : 0;
            }
            return 0;
        }
        if (cmapFormat == 12) {
            // Format 12 has 12-byte groups after a 16-byte header: first character, last character
            // and the glyph of the first. Glyphs run on consecutively within a group. The loop
            // also stops at the end of the file, whatever count the table claims.
            const uint32_t groups = t.u32(cmap + 12);
            for (uint32_t i = 0; i < groups && cmap + 16 + 12 * i + 12 <= t.size(); ++i) {
                const uint32_t g = cmap + 16 + 12 * i;
                const uint32_t first = t.u32(g), last = t.u32(g + 4);
                if (c >= first && c <= last)
                    return t.u32(g + 8) + (c - first);
            }
        }
        return 0;
    }

    int advanceOf(uint32_t glyph) const
    {
        if (!hmtx || !numHMetrics)
            return 0;
        FontTables t(data);
        // Glyphs beyond the last full record share its advance, as monospaced fonts use it: with 3
        // records, glyph 10 reads record 2.
        const uint32_t i = std::min(glyph, numHMetrics - 1);
        if (4 * i + 2 > hmtxLen)
            return 0;
        return t.u16(hmtx + 4 * i);
    }
};

// Guards gFaceData and gInstalled, which grow together, and the first loading of each face. It is
// not recursive, so nothing called while it is held may take it again.
std::mutex gFaceMutex;
// The pinned faces first, then the installed faces asked for by name (never removed, so
// references stay good).
std::deque<FaceData> gFaceData(std::size(kFaces));

// A face of the font database (fontconfig's), beyond the pinned ones.
struct InstalledFace {
    QString family;
    bool bold, italic;
};
std::deque<InstalledFace> gInstalled; // face std::size(kFaces) + index

// Fills the metrics from fd.data. The order matters: hhea comes before OS/2 and hmtx, which use
// its values, the character map before the Latin arrays, and those before the average width, which
// reads them through glyphOf.
void readTables(FaceData& fd)
{
    FontTables t(fd.data);
    uint32_t off, len;
    // A file that gives 0 units per em gets 2048, as upem is a divisor throughout.
    if (t.find("head", off, len) && len >= 54)
        fd.upem = t.u16(off + 18) ? t.u16(off + 18) : 2048;
    if (t.find("hhea", off, len) && len >= 36) {
        fd.hheaAscender = t.s16(off + 4);
        fd.hheaDescender = t.s16(off + 6);
        fd.lineGap = t.s16(off + 8);
        fd.advanceMax = t.u16(off + 10);
        fd.numHMetrics = t.u16(off + 34);
    }
    if (t.find("maxp", off, len) && len >= 6)
        fd.numGlyphs = t.u16(off + 4);
    if (t.find("OS/2", off, len) && len >= 78) {
        fd.winAscent = t.u16(off + 74);
        fd.winDescent = t.u16(off + 76);
        fd.strikeSize = t.s16(off + 26);
        fd.strikePos = t.s16(off + 28);
    } else {
        // Without a full OS/2 table the hhea values stand in. The hhea descender is negative below
        // the baseline while winDescent counts downward, hence the sign: -434 becomes 434.
        fd.winAscent = fd.hheaAscender;
        fd.winDescent = -fd.hheaDescender;
    }
    if (t.find("post", off, len) && len >= 16) {
        fd.underlinePos = t.s16(off + 8);
        fd.underlineThickness = t.s16(off + 10);
        fd.fixedPitch = t.u32(off + 12) != 0;
    }
    if (t.find("hmtx", off, len)) {
        fd.hmtx = off;
        fd.hmtxLen = len;
        // Each full record takes 4 bytes, so the count is cut to what the table can really hold.
        fd.numHMetrics = std::min<uint32_t>(fd.numHMetrics, len / 4);
    }
    // The Unicode character map: full repertoire (3, 10, format 12) or BMP (3, 1, format 4).
    if (t.find("cmap", off, len) && len >= 4) {
        const uint32_t n = t.u16(off + 2);
        uint32_t best = 0, bestFormat = 0;
        for (uint32_t i = 0; i < n && 4 + 8 * i + 8 <= len; ++i) {
            const uint32_t rec = off + 4 + 8 * i;
            const uint16_t platform = t.u16(rec), encoding = t.u16(rec + 2);
            // Subtable offsets count from the start of the cmap table and not from that of the
            // file.
            const uint32_t sub = off + t.u32(rec + 4);
            if (sub + 4 > t.size())
                continue;
            const uint16_t format = t.u16(sub);
            // Subtables must lie inside the file (checked again at every read).
            const uint32_t subLen = format == 12 ? t.u32(sub + 4) : t.u16(sub + 2);
            if (subLen > t.size() - sub)
                continue;
            bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (!unicode || (format != 4 && format != 12))
                continue;
            // The first usable subtable is taken, and only a format 12 one may replace a format 4
            // one, since it also reaches characters above 0xFFFF.
            if (!best || (format == 12 && bestFormat == 4)) {
                best = sub;
                bestFormat = format;
            }
        }
        fd.cmap = best;
        fd.cmapFormat = bestFormat;
    }
    for (char32_t c = 0; c < 256; ++c) {
        fd.latinGlyph[c] = fd.lookupGlyph(c);
        fd.latinAdvance[c] = fd.advanceOf(fd.latinGlyph[c]);
    }
    // The average width as Windows takes it for these faces: the weighted average of the
    // lower-case letters and the space (the OS/2 rule of old).
    static const int weights[27] = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56,
        71, 31, 10, 18, 3, 18, 2, 166 };
    // The weights stand for a to z and then the space, and add up to 1000, hence the division
    // below.
    double sum = 0;
    bool all = true;
    for (int i = 0; i < 27; ++i) {
        uint32_t g = fd.glyphOf(i < 26 ? char32_t('a' + i) : U' ');
        // A missing letter rules out the weighted average, while a missing space is tolerated. The
        // fallback is the average width stored in OS/2, and after that half an em.
        all &= g != 0 || i == 26;
        sum += double(fd.advanceOf(g)) * weights[i];
    }
    int avg = all ? int(std::lround(sum / 1000)) : 0;
    if (avg <= 0 && t.find("OS/2", off, len) && len >= 4)
        avg = t.s16(off + 2);
    // Must stay above zero: realize divides by it when a font asks for its own width.
    fd.avgWidth = avg > 0 ? avg : fd.upem / 2;
}

bool haveGuiApp()
{
    // A plain QCoreApplication, or none at all, counts as no: Qt's font database and raw fonts
    // need the GUI application. Callers that get false work from the pinned files alone.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Tables of the font database's face, rebuilt from its raw font (no file needed).
void loadFromDatabase(FaceData& fd, const QString& family, bool bold, bool italic)
{
    QFont f(family);
    f.setBold(bold);
    f.setItalic(italic);
    f.setPixelSize(1000);
    // Kept besides the tables, because the bytes assembled below hold no outlines and sizedFace
    // could not draw from them.
    fd.prototype = QRawFont::fromFont(f);
    static const char* tags[] = { "head", "hhea", "maxp", "OS/2", "post", "hmtx", "cmap" };
    // Lays out a minimal font file: the header and seven records take 12 + 16 * 7 = 124 bytes, so
    // the first table starts at offset 124. The checksums stay zero, as FontTables does not read
    // them.
    QByteArray dir(12 + 16 * int(std::size(tags)), '\0');
    // The low byte of the big-endian table count at offset 4.
    dir[5] = char(std::size(tags));
    QByteArray body;
    for (size_t i = 0; i < std::size(tags); ++i) {
        QByteArray tbl = fd.prototype.fontTable(tags[i]);
        // A table the font lacks gets length 0, which the length checks in readTables treat as
        // absent.
        uint32_t off = uint32_t(dir.size() + body.size()), len = uint32_t(tbl.size());
        char* rec = dir.data() + 12 + 16 * i;
        std::memcpy(rec, tags[i], 4);
        for (int k = 0; k < 4; ++k) {
            rec[8 + k] = char(off >> (24 - 8 * k));
            rec[12 + k] = char(len >> (24 - 8 * k));
        }
        body += tbl;
        // Tables start on 4-byte boundaries. The length already written to the record leaves the
        // padding out.
        while (body.size() % 4)
            body += '\0';
    }
    fd.data = dir + body;
}

// Loads a face on first use and hands out a reference that is read after the lock is released.
// That works because a loaded face is not changed again and the deque does not move its elements
// as it grows.
const FaceData& faceData(int index)
{
    std::lock_guard<std::mutex> lock(gFaceMutex);
    FaceData& fd = gFaceData[size_t(index)];
    if (fd.loaded)
        return fd;
    // Set before the attempt, so a face that fails to load keeps its default metrics and is not
    // tried again at every call.
    fd.loaded = true;
    if (size_t(index) >= std::size(kFaces)) {
        const InstalledFace& face = gInstalled[size_t(index) - std::size(kFaces)];
        if (haveGuiApp())
            loadFromDatabase(fd, face.family, face.bold, face.italic);
    } else {
        const FaceFile& ff = kFaces[index];
        QFile file(QString::fromUtf8(ff.dir) + QString::fromUtf8(ff.file));
        if (file.open(QIODevice::ReadOnly))
            fd.data = file.readAll();
        // The pinned file is missing: the font database's face of that family.
        if (fd.data.isEmpty() && haveGuiApp())
            loadFromDatabase(fd, QString::fromUtf8(ff.family), ff.bold, ff.italic);
    }
    if (!fd.data.isEmpty())
        readTables(fd);
    return fd;
}

// The face index of an installed family in a style, added on first use.
int installedFace(const QString& family, bool bold, bool italic)
{
    // Searching and adding happen under one lock, or two threads could add the same face twice.
    std::lock_guard<std::mutex> lock(gFaceMutex);
    for (size_t i = 0; i < gInstalled.size(); ++i)
        if (gInstalled[i].family == family && gInstalled[i].bold == bold && gInstalled[i].italic == italic)
            return int(std::size(kFaces) + i);
    // Both deques must grow in step: with 22 pinned faces, gInstalled[0] belongs to gFaceData[22],
    // and 22 is the index returned.
    gInstalled.push_back({ family, bold, italic });
    gFaceData.emplace_back();
    return int(std::size(kFaces) + gInstalled.size() - 1);
}

bool faceIsItalic(int index)
{
    // The pinned table is constant and needs no lock; the installed list may be growing on another
    // thread.
    if (size_t(index) < std::size(kFaces))
        return kFaces[index].italic;
    std::lock_guard<std::mutex> lock(gFaceMutex);
    return gInstalled[size_t(index) - std::size(kFaces)].italic;
}

// Whether the database has a real bold or italic style of a family (else one is made).
bool hasStyle(const QString& family, bool bold, bool italic)
{
    for (const QString& style : QFontDatabase::styles(family)) {
        // Demi-bold and heavier count as bold, near the FW_SEMIBOLD limit that realize applies to
        // the request.
        const bool b = QFontDatabase::weight(family, style) >= QFont::DemiBold;
        const bool i = QFontDatabase::italic(family, style);
        if (b == bold && i == italic)
            return true;
    }
    return false;
}

// Per-thread cache of sized faces for drawing.
QRawFont sizedFace(int face, int ppem)
{
    // A QRawFont belongs to the thread that made it, so each thread keeps its own fonts and no
    // lock is needed here.
    thread_local std::map<std::pair<int, int>, QRawFont> sized;
    if (!haveGuiApp())
        return QRawFont();
    auto key = std::make_pair(face, ppem);
    auto it = sized.find(key);
    if (it != sized.end())
        return it->second;
    const FaceData& fd = faceData(face);
    QRawFont raw;
    if (fd.prototype.isValid()) {
        // A copy is resized. QRawFont shares its data until changed, so the prototype keeps its
        // own size.
        raw = fd.prototype;
        raw.setPixelSize(ppem);
    } else if (!fd.data.isEmpty()) {
        raw.loadFromData(fd.data, ppem, QFont::PreferNoHinting);
    }
    // Bounds the memory by starting over, not by dropping single entries. Callers hold their own
    // copies, so clearing does not affect them.
    if (sized.size() > 256)
        sized.clear();
    sized.emplace(key, raw);
    return raw;
}

// Gives the form in which names are compared: lower case, with no blanks at either end. A name
// made only of blanks becomes empty.
std::string lower(const char* s)
{
    std::string out;
    // The cast matters for bytes above 0x7F: tolower is undefined for negative values other than
    // EOF.
    for (; *s; ++s)
        out.push_back(char(std::tolower(static_cast<unsigned char>(*s))));
    // Trim the blanks some callers leave around names.
    size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

// Design units to whole pixels, rounded to nearest: 1854 units at 16 pixels with 2048 to the em
// are 14.48, so 14. upem must not be zero.
int scaled(int designUnits, int ppem, int upem)
{
    return int(std::lround(double(designUnits) * ppem / upem));
}

// The installed family a face name names (any case, blanks around it ignored), or none.
QString installedFamily(const char* face)
{
    // The match ignores case, but the result is the database's own spelling, which installedFace
    // and QFont are then given.
    const std::string want = lower(face);
    if (want.empty())
        return QString();
    for (const std::string& family : installedFamilies())
        if (lower(family.c_str()) == want)
            return QString::fromStdString(family);
    return QString();
}

// The family and styles of a face.
void familyOf(int face, QString* family, bool* bold, bool* italic)
{
    if (size_t(face) < std::size(kFaces)) {
        *family = QString::fromUtf8(kFaces[face].family);
        *bold = kFaces[face].bold;
        *italic = kFaces[face].italic;
        return;
    }
    std::lock_guard<std::mutex> lock(gFaceMutex);
    const InstalledFace& installed = gInstalled[size_t(face) - std::size(kFaces)];
    *family = installed.family;
    *bold = installed.bold;
    *italic = installed.italic;
}

// The face the font database draws a character with when `face` has no glyph for it: the
// family its fallback takes for the character (fontconfig's order for the family and the
// character's script), in the face's styles where that family has them. -1: none has it.
int lookUpFallback(int face, char32_t c)
{
    QString family;
    bool bold = false, italic = false;
    familyOf(face, &family, &bold, &italic);
    QFont q(family);
    q.setBold(bold);
    q.setItalic(italic);
    q.setPixelSize(64);
    // Laying out this single character makes Qt choose a font for it, and the resulting glyph run
    // tells which family that was. Only the family name is used, so the pixel size does not affect
    // the metrics.
    QTextLayout layout(QString::fromUcs4(&c, 1), q);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString found;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        // Glyph 0 is the missing-glyph box, so a run holding it does not count as a find.
        if (run.rawFont().isValid() && !glyphs.isEmpty() && glyphs.front() != 0)
            found = run.rawFont().familyName();
    }
    if (found.isEmpty() || found == family)
        return -1;
    // Bold is settled first, and italic is then checked for the weight actually chosen, so the
    // pair always names a style the family has, or else the upright regular.
    const bool hasBold = bold && hasStyle(found, true, italic);
    const int fallback = installedFace(found, hasBold, italic && hasStyle(found, hasBold, true));
    // The character must also be in the tables that will measure it, since glyph numbers and
    // advances are read from those and not from Qt's layout.
    return faceData(fallback).glyphOf(c) ? fallback : -1;
}

// Separate from gFaceMutex, because a lookup takes that one itself through installedFace and
// faceData.
std::mutex gFallbackMutex;
// Holds failures as -1 too, so a character that no font has costs one layout and not one for every
// use.
std::map<std::pair<int, char32_t>, int> gFallbacks;

int fallbackFace(int face, char32_t c)
{
    if (!haveGuiApp())
        return -1;
    const auto key = std::make_pair(face, c);
    {
        std::lock_guard<std::mutex> lock(gFallbackMutex);
        auto it = gFallbacks.find(key);
        if (it != gFallbacks.end())
            return it->second;
    }
    // The slow lookup runs without the lock. Two threads may look up the same pair at once;
    // emplace then keeps the first entry.
    const int found = lookUpFallback(face, c);
    std::lock_guard<std::mutex> lock(gFallbackMutex);
    gFallbacks.emplace(key, found);
    return found;
}

} // namespace

// ---------------------------------------------------------------- the face list

std::vector<std::string> installedFamilies()
{
    static std::mutex mutex;
    static std::vector<std::string> families;
    static bool listed = false;
    std::lock_guard<std::mutex> lock(mutex);
    // The list is made once, but only when a GUI application exists. Calls before that return an
    // empty list without setting the flag, so a later call can still fill it.
    if (!listed && haveGuiApp()) {
        listed = true;
        for (const QString& family : QFontDatabase::families()) {
            const std::string name = family.toStdString();
            // A name must leave room for the terminator in lfFaceName, or a program could not ask
            // for the face by the name it was given.
            if (!name.empty() && name.size() < LF_FACESIZE && QFontDatabase::isSmoothlyScalable(family)
                && !QFontDatabase::isPrivateFamily(family))
                families.push_back(name);
        }
    }
    return families;
}

// Each name here also needs its entry in kAliases, because realize finds the pinned face through
// that.
std::vector<std::string> windowsFacesDrawn()
{
    // The Windows faces whose pinned stand-ins share their metrics.
    return { "Arial", "Arial Narrow", "Times New Roman", "Courier New" };
}

// ---------------------------------------------------------------- realisation

RealFont realize(const LOGFONT& lf, double scaleX, double scaleY, bool monoTarget)
{
    // The face is chosen in three steps: a known alias, then an installed family of that name,
    // then a guess from the pitch and family bits. The metrics are computed afterwards from
    // whichever face was picked.
    RealFont f;
    // One byte longer than the field, so a name without a terminator still ends.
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
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;
    int pick = -1;
    if (!family) {
        // An installed face by its name, as the face list offers it.
        const QString installed = installedFamily(face);
        if (!installed.isEmpty()) {
            // Bold is checked together with the wanted slant, then italic with the weight that was
            // found. A family with bold and italic but no bold italic gives its italic face and a
            // synthetic bold.
            const bool bold = wantBold && hasStyle(installed, true, wantItalic);
            const bool italic = wantItalic && hasStyle(installed, bold, true);
            pick = installedFace(installed, bold, italic);
            f.synthBold = wantBold && !bold;
            f.synthItalic = wantItalic && !italic;
            f.windowsFace = installed.toStdString();
        }
    }
    if (!family && pick < 0) {
        int fam = lf.lfPitchAndFamily & 0xF0;
        if (fam == FF_ROMAN)
            family = &kSerif;
        else if (fam == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH)
            family = &kMono;
        else
            family = &kSans;
        f.windowsFace = family->windowsName;
    }
    if (pick < 0) {
        pick = wantBold ? (wantItalic ? family->boldItalic : family->bold)
                        : (wantItalic ? family->italic : family->regular);
        // No file for the slanted style: the upright face of the same weight is taken and slanted
        // when drawn. Bold italic Tahoma thus becomes face 17 with synthItalic set.
        if (pick < 0) {
            pick = wantBold ? family->bold : family->regular;
            f.synthItalic = wantItalic;
        }
        if (pick < 0) {
            pick = family->regular;
            f.synthBold = wantBold;
        }
    }
    f.face = pick;
    const FaceData& fd = faceData(pick);

    // Height: negative = em height, positive = cell height (ascent + descent), 0 = default.
    double sy = std::fabs(scaleY), sx = std::fabs(scaleX);
    long h = lf.lfHeight;
    // Positive on purpose: the default of 16 is a cell height, not an em height.
    if (h == 0)
        h = 16;
    double dev = std::fabs(double(h)) * sy;
    // A cell height is turned into an em size through the face's own proportions: with 2048 units
    // per em and 1854 + 434 for the cell, 16 pixels give 16 * 2048 / 2288 = 14.3, so 14.
    int ppem
        = h < 0 ? int(std::lround(dev)) : int(std::lround(dev * fd.upem / (fd.winAscent + fd.winDescent)));
    // At least 1, as the width scale below divides by a product that contains it.
    f.ppem = std::clamp(ppem, 1, 4096);
    f.ascent = scaled(fd.winAscent, f.ppem, fd.upem);
    f.descent = scaled(fd.winDescent, f.ppem, fd.upem);
    // The sum of the rounded parts, so ascent and descent always add up to the height. At 14
    // pixels the values above give 13 + 3 = 16.
    f.height = f.ascent + f.descent;
    f.internalLeading = std::max(0, f.height - f.ppem);
    // The part of the hhea line spacing that the Windows cell does not already cover. A cell
    // larger than that spacing gives a negative gap, which becomes 0.
    int gap = fd.lineGap - ((fd.winAscent + fd.winDescent) - (fd.hheaAscender - fd.hheaDescender));
    f.externalLeading = std::max(0, scaled(gap, f.ppem, fd.upem));
    int naturalAve = std::max(1, scaled(fd.avgWidth, f.ppem, fd.upem));
    if (lf.lfWidth != 0) {
        // The width asks for an average character width in logical units. With an average of 904
        // units at 16 pixels the natural width is 7.06, so a request for 14 stretches by about
        // 1.98. The sign is ignored.
        double want = std::fabs(double(lf.lfWidth)) * sx;
        f.xScale = std::clamp(want / (double(fd.avgWidth) * f.ppem / fd.upem), 0.01, 100.0);
    }
    f.aveCharWidth = lf.lfWidth != 0 ? std::max(1, int(std::lround(naturalAve * f.xScale))) : naturalAve;
    f.maxCharWidth = std::max(1, int(std::lround(scaled(fd.advanceMax, f.ppem, fd.upem) * f.xScale)));
    // The file counts upward from the baseline, so a position below it is negative. Here it
    // becomes a distance downward of at least one pixel: -217 units at 16 pixels give 2.
    f.underlinePos = std::max(1, -scaled(fd.underlinePos, f.ppem, fd.upem));
    f.underlineThickness = std::max(1, scaled(fd.underlineThickness, f.ppem, fd.upem));
    f.strikePos = std::max(1, scaled(fd.strikePos, f.ppem, fd.upem));
    f.strikeThickness = std::max(1, scaled(fd.strikeSize, f.ppem, fd.upem));
    f.underline = lf.lfUnderline != 0;
    f.strikeOut = lf.lfStrikeOut != 0;
    f.weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
    f.charSet = lf.lfCharSet;
    // The pitch comes from the face really used, while the family bits are returned as requested.
    f.pitchAndFamily = BYTE((fd.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | (lf.lfPitchAndFamily & 0xF0));
    // Escapement turns counter-clockwise in logical space: under a mapping that flips an
    // axis (y up) the device sees the opposite turn.
    f.angle = lf.lfEscapement / 10.0;
    if ((scaleX < 0) != (scaleY < 0))
        f.angle = -f.angle;
    f.antialias = !monoTarget && lf.lfQuality != NONANTIALIASED_QUALITY;
    return f;
}

RealFont realizeFor(Dc* dc)
{
    // A device context with no font selected measures and draws with the stock system font.
    Font* font = dc->st.font ? dc->st.font : static_cast<Font*>(stockObject(SYSTEM_FONT));
    Surface s = surfaceOf(dc);
    // The mapping's scale enters the result, so a realised font goes stale when the mapping or the
    // surface changes.
    return realize(font->lf, factorX(dc), factorY(dc), s.mono);
}

// Decides which face a character comes from. advance and glyph both go through it, so width and
// glyph number come from the same face. With no fallback it returns the font's own face, which
// then gives glyph 0.
int RealFont::faceOf(char32_t c) const
{
    // Controls and blanks are never drawn from another face.
    if (c <= 0x20 || c == 0x7F || faceData(face).glyphOf(c))
        return face;
    const int fallback = fallbackFace(face, c);
    return fallback >= 0 ? fallback : face;
}

int RealFont::advance(char32_t c) const
{
    const FaceData& fd = faceData(faceOf(c));
    double design = c < 256 ? fd.latinAdvance[c] : fd.advanceOf(fd.glyphOf(c));
    // Rounded for each character after stretching, so text widths are sums of whole pixels: 1139
    // units at 16 pixels are 8.9, so 9.
    int a = int(std::lround(design * ppem / fd.upem * xScale));
    // Synthetic bold widens a character by one pixel. Characters with no advance stay at zero, so
    // combining marks do not push the text apart.
    if (synthBold && a > 0)
        a += 1;
    return a;
}

// The number is valid only in the face that faceOf gives for the same character, so the drawing
// font must be taken for that face.
quint32 RealFont::glyph(char32_t c) const
{
    return faceData(faceOf(c)).glyphOf(c);
}

QRawFont RealFont::rawFont(int drawn) const
{
    return sizedFace(drawn, ppem);
}

namespace
{

// A table of a font file, or nothing.
QByteArray tableOf(const QByteArray& file, const char* tag)
{
    // Gives an exact copy of the table without padding, so that documentFont can compare it byte
    // for byte with what Qt returns.
    FontTables t(file);
    if (file.size() < 12)
        return QByteArray();
    const int tables = t.u16(4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= file.size(); ++i) {
        const uint32_t rec = uint32_t(12 + 16 * i);
        if (std::memcmp(file.constData() + rec, tag, 4) != 0)
            continue;
        const uint32_t at = t.u32(rec + 8), length = t.u32(rec + 12);
        if (at > uint32_t(file.size()) || length > uint32_t(file.size()) - at)
            return QByteArray();
        return file.mid(qsizetype(at), qsizetype(length));
    }
    return QByteArray();
}

} // namespace

QRawFont RealFont::documentFont(int drawn) const
{
    // Kept apart from the cache in sizedFace: these fonts come from the database by family name,
    // those from the file's bytes or the prototype.
    thread_local std::map<std::pair<int, int>, QRawFont> known;
    if (!haveGuiApp())
        return rawFont(drawn);
    const auto key = std::make_pair(drawn, ppem);
    auto it = known.find(key);
    if (it != known.end())
        return it->second;
    QString family;
    bool bold = false, italic = false;
    familyOf(drawn, &family, &bold, &italic);
    QFont q(family);
    q.setBold(bold);
    q.setItalic(italic);
    q.setPixelSize(std::max(1, ppem));
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    // Without this Qt could put in another family's glyphs, whose numbers mean nothing in this
    // face.
    q.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(q);
    // Only the very face that measured the text (its glyph numbers are the ones drawn).
    const FaceData& fd = faceData(drawn);
    // Equal head and cmap tables are taken as proof of the same face. If the database returned
    // another version or a substitute, the stored glyph numbers could show the wrong characters,
    // so the measured font is used instead.
    if (!raw.isValid() || fd.data.isEmpty() || raw.fontTable("head") != tableOf(fd.data, "head")
        || raw.fontTable("cmap") != tableOf(fd.data, "cmap"))
        raw = rawFont(drawn);
    if (known.size() > 256)
        known.clear();
    known.emplace(key, raw);
    return raw;
}

// Copies the realised font into the Windows structure. Character range, default character and
// aspect are fixed values and do not depend on the face.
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
    // Real and synthetic italics are reported alike. Faces of the installed list are looked up
    // under the lock inside faceIsItalic.
    tm.tmItalic = f.synthItalic || faceIsItalic(f.face) ? 0xFF : 0;
    tm.tmUnderlined = f.underline ? 0xFF : 0;
    tm.tmStruckOut = f.strikeOut ? 0xFF : 0;
    // TMPF_FIXED_PITCH (1) is set for variable pitch; 2 vector, 4 TrueType.
    BYTE pitch = (f.pitchAndFamily & 3) == FIXED_PITCH ? 0 : 1;
    // A fixed-pitch face gives 6 in the low bits and a variable one 7; the family bits from the
    // request stay above them.
    tm.tmPitchAndFamily = BYTE(pitch | 2 | 4 | (f.pitchAndFamily & 0xF0));
    tm.tmCharSet = f.charSet;
    return tm;
}

// ---------------------------------------------------------------- text encoding

std::u32string decodeText(const char* text, int count)
{
    if (!text)
        return {};
    // A negative count means that the text ends at its terminator; otherwise exactly count bytes
    // are read, zeros included.
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    QString s = QString::fromUtf8(text, qsizetype(n));
    std::u32string out;
    // The UTF-16 length is never below the number of code points, since a character outside the
    // basic plane takes two units there and one here.
    out.reserve(size_t(s.size()));
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

std::string encodeText(const std::u32string& text)
{
    QString s = QString::fromUcs4(text.data(), qsizetype(text.size()));
    QByteArray b = s.toUtf8();
    // Built with an explicit length, so zero characters inside the text survive.
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace gdi
