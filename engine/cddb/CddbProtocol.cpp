/*
 * Turns CDDB text into values and back, with no input or output of its own. A server entry is
 * split at its colons, and a toc yields the disc id and the words of the query. Received bytes
 * pass through takeCddbLine, which hands out trimmed lines; those are then read as a response, as
 * query matches or as record lines. CddbRecordParser gathers the record lines, its entry()
 * produces a CddbEntry, and addCddbEntryToToc writes that into the toc. The parsing functions fill
 * their output argument on success and leave it untouched when they return false.
 */
#include "engine/cddb/CddbProtocol.h"

#include "engine/core/CdText.h"
#include "engine/disc/Toc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Fixed ASCII set, independent of the locale; it also takes negative char values, for which
// std::isspace is undefined.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A port in C notation (decimal, 0x hexadecimal, leading-zero octal), 1-65535.
bool parsePort(const std::string& text, uint16_t* port)
{
    // strtoul would accept leading white space and a sign, so the text has to start with a digit.
    if (text.empty() || !isDigit(text[0]))
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads the C notation: "0x50" gives 80 and "010" gives 8. "08" stops at the 8, so the
    // check of *end rejects it.
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value == 0 || value > 65535)
        return false;
    *port = uint16_t(value);
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // toupper is undefined for negative values other than EOF, hence the casts to unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "TTITLE12" with prefix "TTITLE" gives 12; -1 for anything else (or an absurd number).
int keyIndex(std::string_view key, std::string_view prefix)
{
    if (key.size() <= prefix.size() || !equalsNoCase(key.substr(0, prefix.size()), prefix))
        return -1;
    int n = 0;
    // The limit is tested before each multiplication, so n stays at or below 1000009 and cannot
    // overflow an int.
    for (char c : key.substr(prefix.size())) {
        if (!isDigit(c) || n > 100000)
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string trimRightBlanks(std::string s)
{
    while (!s.empty() && isBlank(s.back()))
        s.pop_back();
    return s;
}

std::string trimLeftBlanks(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

// CD-TEXT takes one line: newlines and tabs become blanks.
std::string cdTextString(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return s;
}

// Whole seconds of a block position counted from the start of the lead-in's end (+ 2 s).
int32_t discSeconds(const MsfTime& t)
{
    // The division drops the fraction: block 17000 gives 17150 / 75 = 228.
    return (t.blocks() + 150) / 75;
}

} // namespace

std::vector<std::string> splitCddbServerList(const char* list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    std::string current;
    for (const char* p = list;; ++p) {
        // The terminating NUL counts as a separator too, so the last item is stored before the
        // loop ends. Runs of separators leave no empty items.
        if (*p == '\0' || *p == ',' || isSpace(*p)) {
            if (!current.empty())
                items.push_back(current);
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return items;
}

bool parseCddbServer(const std::string& item, CddbServer* server)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t colon = item.find(':', from);
        parts.push_back(item.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    // Rejects "host:" and "a::b", and guarantees that parts[i][0] below exists.
    for (const std::string& p : parts)
        if (p.empty())
            return false;

    // After the host a part that begins with a digit is the port, any other starts the path.
    CddbServer s;
    s.host = parts[0];
    size_t i = 1;
    // "cddb.example:/cgi:proxy:8080" has no digit after the host, so the path is "/cgi", the port
    // 80 and the proxy "proxy" at 8080. With "host:8080:/cgi" the given port is kept, and a lone
    // "host" stays at the default of 888.
    bool hasPort = i < parts.size() && isDigit(parts[i][0]);
    if (hasPort && !parsePort(parts[i++], &s.port))
        return false;
    if (i < parts.size()) {
        s.path = parts[i++];
        if (!hasPort)
            s.port = 80;
    }
    if (i < parts.size()) {
        s.proxyHost = parts[i++];
        s.proxyPort = 80;
    }
    if (i < parts.size()) {
        if (!parsePort(parts[i], &s.proxyPort))
            return false;
        ++i;
    }
    // All parts must be used up; a fifth one after the proxy port makes the entry invalid.
    if (i != parts.size())
        return false;
    *server = s;
    return true;
}

uint32_t cddbDiscId(const Toc& toc)
{
    uint32_t n = 0;
    uint32_t count = 0;
    int32_t first = 0;
    int32_t last = 0;
    for (const TocTrackEntry* e = toc.firstEntry(); e; e = e->next) {
        // Data tracks add nothing to the digit sum, the playing time or the count.
        if (e->track->mode() != TrackData::AUDIO)
            continue;
        int32_t seconds = discSeconds(e->start);
        if (count == 0)
            first = seconds;
        // Adds the decimal digits of the start second: 228 contributes 2 + 2 + 8 = 12.
        for (int32_t s = seconds; s > 0; s /= 10)
            n += uint32_t(s % 10);
        last = discSeconds(e->end);
        ++count;
    }
    // The playing time from the first audio track to the end of the last one.
    uint32_t t = count ? uint32_t(last - first) : 0;
    // Digit sum modulo 255 in the top byte, seconds in the middle 16 bits, track count in the low
    // byte. Two audio tracks of 17000 and 20000 blocks start at seconds 2 and 228 and end at 495:
    // sum 14, time 493 (0x1ed), count 2, so the id is 0e01ed02.
    return (n % 255) << 24 | (t & 0xFFFF) << 8 | (count & 0xFF);
}

std::string cddbDiscIdText(uint32_t id)
{
    char text[16];
    // The zero padding matters: isCddbDiscId accepts exactly eight digits.
    std::snprintf(text, sizeof text, "%08x", id);
    return text;
}

std::vector<std::string> cddbQueryWords(const Toc& toc)
{
    std::vector<std::string> words { "cddb", "query", cddbDiscIdText(cddbDiscId(toc)),
        std::to_string(toc.trackCount()) };
    for (const TocTrackEntry* e = toc.firstEntry(); e; e = e->next)
        words.push_back(std::to_string(e->start.blocks() + 150));
    // A length of 37000 blocks is 8 min 13 s, which gives 480 + 13 + 2 = 495.
    words.push_back(std::to_string(toc.length().minute() * 60 + toc.length().second() + 2));
    return words;
}

bool takeCddbLine(std::string* buffer, bool endOfStream, std::string* line)
{
    // One byte more than the longest line, so that a line of exactly 1023 bytes followed by its
    // newline is still taken whole.
    size_t window = std::min(buffer->size(), kCddbMaxLine + 1);
    size_t newline = buffer->find('\n');
    size_t take;
    size_t consume;
    if (newline != std::string::npos && newline < window) {
        take = newline;
        consume = newline + 1;
    } else if (buffer->size() >= kCddbMaxLine) {
        // No newline within the window: cut here and leave the remainder in the buffer, where it
        // comes out as a line of its own on the next call.
        take = consume = kCddbMaxLine;
    } else if (endOfStream && !buffer->empty()) {
        take = consume = buffer->size();
    } else {
        // Each successful call removes at least one byte from the buffer, so callers can loop
        // until false.
        return false;
    }
    size_t begin = 0;
    size_t end = take;
    // Also strips the CR of a CR LF line end.
    while (begin < end && isSpace((*buffer)[begin]))
        ++begin;
    while (end > begin && isSpace((*buffer)[end - 1]))
        --end;
    line->assign(*buffer, begin, end - begin);
    buffer->erase(0, consume);
    return true;
}

bool isCddbResponseLine(const std::string& line)
{
    // takeCddbLine strips trailing white space, so a reply of three bare digits does not count as
    // a response line.
    return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && isSpace(line[3]);
}

bool isCddbCategory(std::string_view text)
{
    // The category becomes a folder name in the local record path. Letters alone leave no room for
    // dots or slashes.
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

bool isCddbDiscId(std::string_view text)
{
    if (text.size() != 8)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string decodeCddbValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // An unknown escape such as "\x", or a backslash at the very end, is kept as it stands.
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool parseCddbMatch(const std::string& text, bool exact, CddbMatch* match)
{
    std::string_view rest(text);
    // Cuts the next word off the front of `rest`. At the end of the text it returns an empty view,
    // which the category and disc id checks then reject.
    auto word = [&rest]() {
        size_t i = 0;
        while (i < rest.size() && isBlank(rest[i]))
            ++i;
        size_t j = i;
        while (j < rest.size() && !isBlank(rest[j]))
            ++j;
        std::string_view w = rest.substr(i, j - i);
        rest = rest.substr(j);
        return w;
    };
    std::string_view category = word();
    std::string_view discId = word();
    size_t i = 0;
    while (i < rest.size() && isBlank(rest[i]))
        ++i;
    rest = rest.substr(i);
    if (!isCddbCategory(category) || !isCddbDiscId(discId) || rest.empty())
        return false;
    std::string title = decodeCddbValue(rest);
    size_t newline = title.find('\n');
    if (newline != std::string::npos)
        title.erase(newline);
    match->category.assign(category);
    match->discId.assign(discId);
    match->title = title;
    match->exact = exact;
    return true;
}

// A negative count becomes 0 before the conversion to size_t, which would otherwise ask for an
// enormous vector. trackCount_ is declared before the vectors, so it is set when they are sized.
CddbRecordParser::CddbRecordParser(int trackCount)
    : trackCount_(trackCount > 0 ? trackCount : 0)
    , titles_(size_t(trackCount_))
    , extended_(size_t(trackCount_))
{
}

CddbRecordParser::Result CddbRecordParser::addLine(const std::string& line)
{
    if (line == ".")
        return END;
    if (!line.empty() && line[0] == '#')
        return LINE;
    size_t eq = line.find('=');
    // An empty line has no "=" and is therefore invalid as well, as is a line that starts with
    // "=".
    if (eq == std::string::npos || eq == 0)
        return INVALID;
    std::string_view key(line.data(), eq);
    std::string_view raw(line.data() + eq + 1, line.size() - eq - 1);
    if (raw.empty())
        return LINE;
    std::string value = decodeCddbValue(raw);
    if (equalsNoCase(key, "DTITLE")) {
        // Repeated keys are joined, which is how long values are sent: "TTITLE1=Sec" and
        // "TTITLE1=ond" make "Second".
        dtitle_ += value;
    } else if (equalsNoCase(key, "EXTD")) {
        extd_ += value;
    } else if (int n = keyIndex(key, "TTITLE"); n >= 0) {
        // A number beyond the toc's tracks is dropped without making the record invalid; so are
        // unknown keys such as DISCID.
        if (n < trackCount_)
            titles_[size_t(n)] += value;
    } else if (int m = keyIndex(key, "EXTT"); m >= 0) {
        if (m < trackCount_)
            extended_[size_t(m)] += value;
    }
    return LINE;
}

CddbEntry CddbRecordParser::entry(const std::string& category) const
{
    CddbEntry e;
    // Splits at the first slash: "The Artist / The Album" gives "The Artist" and "The Album".
    // Without a slash the whole text serves as both.
    size_t slash = dtitle_.find('/');
    if (slash == std::string::npos) {
        e.discArtist = e.discTitle = dtitle_;
    } else {
        e.discArtist = trimRightBlanks(dtitle_.substr(0, slash));
        e.discTitle = trimLeftBlanks(dtitle_.substr(slash + 1));
    }
    e.discExtended = extd_;
    e.category = category;
    e.trackCount = trackCount_;
    e.trackTitles = titles_;
    e.trackExtended = extended_;
    return e;
}

bool addCddbEntryToToc(Toc* toc, const CddbEntry& entry)
{
    if (!toc)
        return false;
    // The record and the toc may disagree on the track count; tracks beyond the smaller one get no
    // items.
    int tracks = std::min(entry.trackCount, toc->trackCount());
    auto anyOf = [tracks](const std::string& disc, const std::vector<std::string>& perTrack) {
        if (!disc.empty())
            return true;
        for (int i = 0; i < tracks && size_t(i) < perTrack.size(); ++i)
            if (!perTrack[size_t(i)].empty())
                return true;
        return false;
    };
    auto at = [](const std::vector<std::string>& list, int i) -> std::string {
        return size_t(i) < list.size() ? list[size_t(i)] : std::string();
    };
    const std::vector<std::string> none;
    bool titles = anyOf(entry.discTitle, entry.trackTitles);
    bool performers = anyOf(entry.discArtist, none);
    bool messages = anyOf(entry.discExtended, entry.trackExtended);
    // Returns before the language is set, so an empty record leaves the toc unchanged.
    if (!titles && !performers && !messages)
        return false;

    toc->setCdTextLanguage(0, 9);
    int high = 0;
    int low = 0;
    std::string description;
    if (CdTextItem::genreFromCddbCategory(entry.category.c_str(), &high, &low, &description))
        toc->addCdTextItem(0, new CdTextItem(0, uint8_t(high), uint8_t(low), description.c_str()));

    auto add = [toc](int track, int packType, const std::string& text) {
        toc->addCdTextItem(track, new CdTextItem(packType, 0, cdTextString(text).c_str()));
    };
    // Once a kind of text occurs anywhere, it is written for the disc and for each track, with
    // empty texts filling the gaps. The kinds thus cover all tracks handled here evenly.
    if (titles)
        add(0, CdTextItem::TITLE, entry.discTitle);
    if (performers)
        add(0, CdTextItem::PERFORMER, entry.discArtist);
    if (messages)
        add(0, CdTextItem::MESSAGE, entry.discExtended);
    for (int n = 1; n <= tracks; ++n) {
        if (titles)
            add(n, CdTextItem::TITLE, at(entry.trackTitles, n - 1));
        // A CddbEntry holds no artists per track, so each track gets the disc's.
        if (performers)
            add(n, CdTextItem::PERFORMER, entry.discArtist);
        if (messages)
            add(n, CdTextItem::MESSAGE, at(entry.trackExtended, n - 1));
    }
    return true;
}
