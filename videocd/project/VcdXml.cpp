/*
 * Turns a chain of movie records into the XML text that describes a Video CD and can save such a
 * text to a temporary file. BuildVcdXml puts the document together from top to bottom; the lines
 * after the header go through XmlLine, which looks up a printf-style template by number and fills
 * it in. Paths and volume texts pass through XmlEscape on the way. Escaping, the XmlHolds check
 * and the label check share one UTF-8 decoder, so what XmlHolds refuses is just what XmlEscape
 * drops. Nothing is kept between calls.
 */
#include "videocd/project/VcdXml.h"

#include "platform/win/windows.h"
#include "videocd/project/MovieList.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{

// The text is a printf format, so its placeholders must agree in number and type with what the
// callers of XmlLine pass.
struct Template {
    UINT id;
    const char* text;
};

// The line breaks are part of the templates, as XmlLine adds none. The class and version entries
// have no break because they are set into the two %s of the root line.
const Template kTemplates[] = {
    { IDS_XML_HEADER,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
        "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">"
        "\r\n" },
    { IDS_XML_ROOT,
        "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"%s\" version=\"%s\">\r\n" },
    { IDS_XML_ROOT_END, "</videocd>\r\n" },
    { IDS_XML_CLASS_VCD, "vcd" },
    { IDS_XML_CLASS_SVCD, "svcd" },
    { IDS_XML_VERSION_1, "1.0" },
    { IDS_XML_VERSION_2, "2.0" },
    { IDS_XML_CLASS_HQVCD, "hqvcd" },
    { IDS_XML_VOLUME_ID, "<volume-id>%s</volume-id>\r\n" },
    { IDS_XML_SYSTEM_ID, "<system-id>%s</system-id>\r\n" },
    { IDS_XML_APPLICATION_ID, "<application-id/>\r\n" },
    { IDS_XML_PREPARER_ID, "<preparer-id/>\r\n" },
    { IDS_XML_PUBLISHER_ID, "<publisher-id>%s</publisher-id>\r\n" },
    { IDS_XML_ALBUM_ID, "<album-id/>\r\n" },
    { IDS_XML_VOLUME_COUNT, "<volume-count>%d</volume-count>\r\n" },
    { IDS_XML_VOLUME_NUMBER, "<volume-number>%d</volume-number>\r\n" },
    { IDS_XML_RESTRICTION, "<restriction>%d</restriction>\r\n" },
    { IDS_XML_PVD, "<pvd>\r\n" },
    { IDS_XML_PVD_END, "</pvd>\r\n" },
    { IDS_XML_INFO, "<info>\r\n" },
    { IDS_XML_INFO_END, "</info>\r\n" },
    { IDS_XML_SEGMENT_ITEMS, "<segment-items>\r\n" },
    { IDS_XML_SEGMENT_ITEMS_END, "</segment-items>\r\n" },
    { IDS_XML_SEGMENT_ITEM, "<segment-item src=\"%s\" id=\"%s\"/>\r\n" },
    { IDS_XML_SEQUENCE_ITEMS, "<sequence-items>\r\n" },
    { IDS_XML_SEQUENCE_ITEMS_END, "</sequence-items>\r\n" },
    { IDS_XML_SEQUENCE_ITEM, "<sequence-item src=\"%s\" id=\"%s\"/>\r\n" },
    { IDS_XML_BSN, "<bsn>%s</bsn>\r\n" },
    { IDS_XML_PREV, "<prev ref=\"%s\"/>\r\n" },
    { IDS_XML_NEXT, "<next ref=\"%s\"/>\r\n" },
    { IDS_XML_RETURN, "<return ref=\"%s\"/>\r\n" },
    { IDS_XML_WAIT, "<wait>%s</wait>\r\n" },
    { IDS_XML_LOOP, "<loop jump-timing=\"%s\">%s</loop>\r\n" },
    { IDS_XML_PLAY_ITEM, "<play-item ref=\"%s\"/>\r\n" },
    { IDS_XML_SELECT, "<select ref=\"%s\"/>\r\n" },
    { IDS_XML_PLAYLIST, "<playlist id=\"%s\">\r\n" },
    { IDS_XML_PLAYLIST_END, "</playlist>\r\n" },
    { IDS_XML_SELECTION, "<selection id=\"%s\">\r\n" },
    { IDS_XML_SELECTION_END, "</selection>\r\n" },
    { IDS_XML_PBC, "<pbc>\r\n" },
    { IDS_XML_PBC_END, "</pbc>\r\n" },
};

// Formats in two passes: the first has no buffer and measures the length, the second writes into a
// buffer of that size. A format error and an empty result both give an empty string.
std::string vformat(const char* format, va_list args)
{
    // Measuring uses up the argument list it is given, so it works on a copy and leaves `args`
    // unread for the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    // One more than the length, for the closing zero that vsnprintf writes; the returned string
    // leaves it out.
    std::vector<char> buffer((size_t)n + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), (size_t)n);
}

// The number is passed twice so that one helper serves both kinds of name: with 3, "seg%d-still"
// gives "seg3-still" and "sel%d-still%d" gives "sel3-still3". printf ignores an argument the
// format does not use.
std::string id(const char* format, int a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, a);
    return text;
}

std::string id2(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

const char* XmlTemplate(UINT templateId)
{
    for (const Template& t : kTemplates)
        if (t.id == templateId)
            return t.text;
    return "";
}

// The compiler cannot check the variable arguments against the template: a %s needs a char
// pointer, hence the c_str() of the callers. Their temporary strings live until the whole
// expression ends, which is after this call.
std::string XmlLine(int indent, UINT templateId, ...)
{
    va_list args;
    va_start(args, templateId);
    std::string line
        = std::string(indent > 0 ? (size_t)indent : 0, ' ') + vformat(XmlTemplate(templateId), args);
    va_end(args);
    return line;
}

namespace
{

// The next character of UTF-8 `text` at `at` (advanced past it); -1 for a byte that starts
// no character of XML 1.0.
long nextCharacter(const std::string& text, size_t& at)
{
    // The position moves before any test, so each call takes at least one byte and the loops of
    // the callers come to an end. `at` must be inside the text.
    const unsigned char lead = (unsigned char)text[at++];
    if (lead < 0x80)
        return lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r' ? -1 : lead;
    // The number of bytes that follow the lead byte: 1 from C2, 2 from E0, 3 from F0. Leads above
    // F4 also get 2 here and are refused by the next test.
    int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        return -1;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes. E2
    // 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    long c = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // A byte that does not continue the character is left unread, so after E2 41 the next call
        // still returns the "A".
        if (at >= text.size() || ((unsigned char)text[at] & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | ((unsigned char)text[at++] & 0x3F);
    }
    // The smallest value that needs so many following bytes. E0 80 AF would decode to 0x2F, which
    // is below 0x800, and is refused as an overlong form.
    static const long least[] = { 0, 0x80, 0x800, 0x10000 };
    if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return -1;
    return c;
}

} // namespace

std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const long c = nextCharacter(text, at);
        switch (c) {
        case -1:
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Below 0x20 only tab, line feed and carriage return get this far. As references they
            // survive in an attribute, where a parser turns the plain characters into blanks.
            // U+00E9 becomes "&#xE9;".
            if (c >= 0x80 || c < 0x20) {
                char ref[16];
                std::snprintf(ref, sizeof ref, "&#x%lX;", c);
                out += ref;
            } else {
                out += (char)c;
            }
        }
    }
    return out;
}

bool XmlHolds(const std::string& text)
{
    for (size_t at = 0; at < text.size();)
        if (nextCharacter(text, at) < 0)
            return false;
    return true;
}

std::string VolumeLabelMisfits(const std::string& label)
{
    std::string misfits;
    for (size_t at = 0; at < label.size();) {
        const size_t from = at;
        const long c = nextCharacter(label, at);
        if (c >= 0x20 && c < 0x7F)
            continue;
        // Takes all bytes of the character, so the result stays valid UTF-8. A byte that cannot be
        // decoded is shown as "?", which a real question mark, being printable, cannot be mistaken
        // for.
        const std::string one = c < 0 ? "?" : label.substr(from, at - from);
        if (misfits.find(one) == std::string::npos)
            misfits += one;
    }
    return misfits;
}

std::string BuildVcdXml(const VcdXmlInput& in)
{
    // Gives access by index; the records still belong to the caller's chain, whose order numbers
    // the movies throughout the document.
    std::vector<const MovieRecord*> movies;
    for (const MovieRecord* r = in.movies; r; r = r->next)
        movies.push_back(r);
    const int n = (int)movies.size();
    // Four movies to a menu page, rounded up: 8 movies give 2 pages, 9 give 3, none gives 0.
    const int pages = (n + 3) / 4;
    const bool menu = in.withMenu;

    std::string doc = XmlTemplate(IDS_XML_HEADER);
    const char* cls = XmlTemplate(IDS_XML_CLASS_HQVCD);
    const char* version = XmlTemplate(IDS_XML_VERSION_1);
    if (in.videoType == 2) {
        cls = XmlTemplate(IDS_XML_CLASS_VCD);
        version = XmlTemplate(IDS_XML_VERSION_2);
    } else if (in.videoType == 3) {
        cls = XmlTemplate(IDS_XML_CLASS_SVCD);
    }
    doc += XmlLine(0, IDS_XML_ROOT, cls, version);

    doc += XmlLine(1, IDS_XML_INFO);
    doc += XmlLine(2, IDS_XML_ALBUM_ID);
    doc += XmlLine(2, IDS_XML_VOLUME_COUNT, 1);
    doc += XmlLine(2, IDS_XML_VOLUME_NUMBER, 1);
    doc += XmlLine(2, IDS_XML_RESTRICTION, 0);
    doc += XmlLine(1, IDS_XML_INFO_END);

    doc += XmlLine(1, IDS_XML_PVD);
    doc += XmlLine(2, IDS_XML_VOLUME_ID, XmlEscape(in.volumeLabel).c_str());
    doc += XmlLine(2, IDS_XML_SYSTEM_ID, XmlEscape(in.systemId).c_str());
    doc += XmlLine(2, IDS_XML_APPLICATION_ID);
    doc += XmlLine(2, IDS_XML_PREPARER_ID);
    doc += XmlLine(2, IDS_XML_PUBLISHER_ID, XmlEscape(in.publisher).c_str());
    doc += XmlLine(1, IDS_XML_PVD_END);

    if (menu) {
        doc += XmlLine(1, IDS_XML_SEGMENT_ITEMS);
        // Page p takes the still of the p-th record: with 9 movies the first three records supply
        // the stills. There are never more pages than movies, so the index is in range.
        for (int p = 1; p <= pages; ++p)
            doc += XmlLine(2, IDS_XML_SEGMENT_ITEM, XmlEscape(movies[p - 1]->stillPath).c_str(),
                id("seg%d-still", p).c_str());
        doc += XmlLine(1, IDS_XML_SEGMENT_ITEMS_END);
    }

    doc += XmlLine(1, IDS_XML_SEQUENCE_ITEMS);
    for (int i = 1; i <= n; ++i)
        doc += XmlLine(
            2, IDS_XML_SEQUENCE_ITEM, XmlEscape(movies[i - 1]->path).c_str(), id("seq%d-movie", i).c_str());
    doc += XmlLine(1, IDS_XML_SEQUENCE_ITEMS_END);

    doc += XmlLine(1, IDS_XML_PBC);
    if (menu) {
        for (int s = 0; s < pages; ++s) {
            doc += XmlLine(2, IDS_XML_SELECTION, id("sel%d-still%d", s + 1).c_str());
            // Numbers run on over the pages: they start at 1, 5, 9 and so on.
            doc += XmlLine(3, IDS_XML_BSN, std::to_string(4 * s + 1).c_str());
            if (pages > 1) {
                // `s` counts from 0 and the names from 1, so `s` names the page before and s + 2
                // the page after. The first and last pages link to each other.
                doc += XmlLine(3, IDS_XML_PREV, id("sel%d-still%d", s == 0 ? pages : s).c_str());
                doc += XmlLine(3, IDS_XML_NEXT,
                    (s == pages - 1 ? std::string("sel1-still1") : id("sel%d-still%d", s + 2)).c_str());
                if (s > 0)
                    doc += XmlLine(3, IDS_XML_RETURN, "sel1-still1");
            }
            doc += XmlLine(3, IDS_XML_WAIT, "-1");
            doc += XmlLine(3, IDS_XML_LOOP, "immediate", "1");
            doc += XmlLine(3, IDS_XML_PLAY_ITEM, id("seg%d-still", s + 1).c_str());
            // The last page holds the remainder: 1 for 9 movies. A remainder of 0 means a full
            // page, so 8 movies give 4.
            int onPage = s < pages - 1 ? 4 : (n % 4 == 0 ? 4 : n % 4);
            for (int k = 4 * s + 1; k < 4 * s + 1 + onPage; ++k)
                doc += XmlLine(3, IDS_XML_SELECT, id("play%d-movie%d", k).c_str());
            doc += XmlLine(2, IDS_XML_SELECTION_END);
        }
    }
    for (int j = 1; j <= n; ++j) {
        doc += XmlLine(2, IDS_XML_PLAYLIST, id("play%d-movie%d", j).c_str());
        // The movies form a ring too; a single movie is its own neighbour.
        doc += XmlLine(3, IDS_XML_PREV, id("play%d-movie%d", j == 1 ? n : j - 1).c_str());
        doc += XmlLine(3, IDS_XML_NEXT, id("play%d-movie%d", j == n ? 1 : j + 1).c_str());
        // Leads back to the menu page that lists the movie: movie 5 gives (5 - 1) / 4 + 1 = 2.
        // Without a menu there is no selection to name.
        if (menu)
            doc += XmlLine(3, IDS_XML_RETURN, id2("sel%d-still%d", (j - 1) / 4 + 1, (j - 1) / 4 + 1).c_str());
        doc += XmlLine(3, IDS_XML_WAIT, "0");
        doc += XmlLine(3, IDS_XML_PLAY_ITEM, id("seq%d-movie", j).c_str());
        doc += XmlLine(2, IDS_XML_PLAYLIST_END);
    }
    doc += XmlLine(1, IDS_XML_PBC_END);
    doc += XmlLine(0, IDS_XML_ROOT_END);
    return doc;
}

std::string WriteTemporaryXml(const std::string& document)
{
    char folder[MAX_PATH + 1] = {};
    GetTempPath(sizeof folder, folder);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    char name[MAX_PATH + 64] = {};
    // With 0 as its number the call also creates the file, so later failures have a file to
    // delete.
    if (!GetTempFileName(dir.c_str(), "Quorrel", 0, name))
        return {};
    FILE* f = std::fopen(name, "wb");
    bool ok = f && std::fwrite(document.data(), 1, document.size(), f) == document.size();
    // The close stands first so that it runs even after a failed write; its result counts because
    // buffered data may reach the disk only then.
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        DeleteFile(name);
        return {};
    }
    return name;
}
