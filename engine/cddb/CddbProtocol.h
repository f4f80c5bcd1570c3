#pragma once
// The CDDB protocol without the network: server entries, the disc id and the query, reply lines,
// query matches, database records and their mapping to CD-TEXT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Toc;

// One CDDB server: cddbp when `path` is empty, else HTTP (directly or through a proxy).
struct CddbServer {
    std::string host;
    uint16_t port = 888;
    std::string path; // HTTP request path
    std::string proxyHost; // empty: direct connection
    uint16_t proxyPort = 0;

    bool http() const { return !path.empty(); }
};

// One answer of a query.
struct CddbMatch {
    std::string category;
    std::string discId;
    std::string title;
    bool exact = false;
};

// A database record. Empty texts are missing values.
struct CddbEntry {
    std::string discTitle;
    std::string discArtist;
    std::string discExtended; // EXTD
    std::string category;
    int trackCount = 0; // the toc's
    std::vector<std::string> trackTitles; // trackCount texts
    std::vector<std::string> trackExtended; // trackCount texts
};

// Longest line kept; longer lines arrive in pieces of this size.
constexpr size_t kCddbMaxLine = 1023;

// Splits a server list at blanks and commas.
std::vector<std::string> splitCddbServerList(const char* list);
// Parses "host[:port]", "host[:port]:path[:proxyhost[:proxyport]]"; ports in C notation, 1-65535.
// False for an empty host or part, a bad port or parts left over.
bool parseCddbServer(const std::string& item, CddbServer* server);

// The disc id over the audio tracks, and its text of eight lower-case hexadecimal digits.
uint32_t cddbDiscId(const Toc& toc);
std::string cddbDiscIdText(uint32_t id);
// "cddb", "query", disc id, track count, every track's start + 150, the disc length in seconds.
std::vector<std::string> cddbQueryWords(const Toc& toc);

// Takes the next line out of `buffer` (received bytes): the bytes up to a newline, or
// kCddbMaxLine bytes when no newline comes that soon, or the rest at the end of the stream.
// The line has its surrounding white space removed. False when no line is complete yet (or
// nothing is left at the end of the stream).
bool takeCddbLine(std::string* buffer, bool endOfStream, std::string* line);
// Three digits and white space.
bool isCddbResponseLine(const std::string& line);

// Only these may name a category or a record: a lower-case word, eight hexadecimal digits.
bool isCddbCategory(std::string_view text);
bool isCddbDiscId(std::string_view text);

// A value with its escapes (\n, \t, \\) resolved.
std::string decodeCddbValue(std::string_view value);
// "category discid title" separated by blanks or tabs; the title decoded and cut at its first
// newline. False when a part is missing or the category or disc id is not valid.
bool parseCddbMatch(const std::string& text, bool exact, CddbMatch* match);

// Collects the lines of a database record.
class CddbRecordParser
{
public:
    enum Result { LINE, END, INVALID };

    explicit CddbRecordParser(int trackCount);
    // END for the closing ".", INVALID for a line that is neither a comment nor "key=value".
    Result addLine(const std::string& line);
    // The record so far, DTITLE split into artist and title.
    CddbEntry entry(const std::string& category) const;

private:
    int trackCount_;
    std::string dtitle_;
    std::string extd_;
    std::vector<std::string> titles_;
    std::vector<std::string> extended_;
};

// Adds the record to the toc as CD-TEXT of block 0 (English); true when anything was added.
bool addCddbEntryToToc(Toc* toc, const CddbEntry& entry);
