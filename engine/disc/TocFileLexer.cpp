/*
 * Cuts toc-file text into tokens on demand, one for each next() call. Input from a file or from
 * memory sits in one buffer, which available() refills and trims, so characters must be asked for
 * through peek, atEnd or available before buffer_ is indexed. The double quote switches between
 * two states: outside strings, blanks and comments are skipped and punctuation, integers and
 * keywords matched; inside, the text comes out in pieces. Input that no rule accepts is reported,
 * counted and dropped, and once the count passes kMaxErrors next() gives only TOC_EOF.
 */
#include "engine/disc/TocFileLexer.h"

#include "engine/core/Log.h"
#include "engine/disc/SheetText.h"

#include <cstring>

namespace
{

// Indexed by TocToken, so the order must match the enum entry for entry. Some entries, such as
// Comment, name input that the lexer skips and never returns as a token.
const char* const kTokenNames[TOC_TOKEN_COUNT] = { "Invalid", "Eof", "[ \\t\\r]", "Comment", "\\n",
    "BeginString", "Integer", "TrackDef", "Audio", "Mode0", "Mode1", "Mode1Raw", "Mode2", "Mode2Raw",
    "Mode2Form1", "Mode2Form2", "Mode2FormMix", "SubChanRw", "SubChanRwRaw", "Index", "Catalog", "Isrc", "No",
    "Copy", "PreEmphasis", "TwoChannel", "FourChannel", "AudioFile", "AUDIOFILE", "FILE", "DataFile", "Fifo",
    "Silence", "Zero", "Pregap", "Start", "End", "TocTypeCdda", "TocTypeCdrom", "TocTypeCdromXa",
    "TocTypeCdi", "Swap", "CdText", "Language", "LanguageMap", "Title", "Performer", "Songwriter", "Composer",
    "Arranger", "Message", "DiscId", "Genre", "TocInfo1", "TocInfo2", "Reserved1", "Reserved2", "Reserved3",
    "Reserved4", "UpcEan", "SizeInfo", "LangEn", "EndString", "StringQuote", "StringOctal", "String", "#",
    ":", "\\{", ",", "\\}" };

struct Keyword {
    const char* text;
    TocToken token;
};

// The order of entries does not matter, because keywordAt goes through the whole table and keeps
// the longest match.
const Keyword kKeywords[] = {
    { "TRACK", TOC_TRACK },
    { "AUDIO", TOC_AUDIO },
    { "MODE0", TOC_MODE0 },
    { "MODE1", TOC_MODE1 },
    { "MODE1_RAW", TOC_MODE1_RAW },
    { "MODE2", TOC_MODE2 },
    { "MODE2_RAW", TOC_MODE2_RAW },
    { "MODE2_FORM1", TOC_MODE2_FORM1 },
    { "MODE2_FORM2", TOC_MODE2_FORM2 },
    { "MODE2_FORM_MIX", TOC_MODE2_FORM_MIX },
    { "RW", TOC_RW },
    { "RW_RAW", TOC_RW_RAW },
    { "INDEX", TOC_INDEX },
    { "CATALOG", TOC_CATALOG },
    { "ISRC", TOC_ISRC },
    { "NO", TOC_NO },
    { "COPY", TOC_COPY },
    { "PRE_EMPHASIS", TOC_PRE_EMPHASIS },
    { "TWO_CHANNEL_AUDIO", TOC_TWO_CHANNEL },
    { "FOUR_CHANNEL_AUDIO", TOC_FOUR_CHANNEL },
    { "AUDIOFILE", TOC_AUDIOFILE },
    { "FILE", TOC_FILE },
    { "DATAFILE", TOC_DATAFILE },
    { "FIFO", TOC_FIFO },
    { "SILENCE", TOC_SILENCE },
    { "ZERO", TOC_ZERO },
    { "PREGAP", TOC_PREGAP },
    { "START", TOC_START },
    { "END", TOC_END },
    { "CD_DA", TOC_CD_DA },
    { "CD_ROM", TOC_CD_ROM },
    { "CD_ROM_XA", TOC_CD_ROM_XA },
    { "CD_I", TOC_CD_I },
    { "SWAP", TOC_SWAP },
    { "CD_TEXT", TOC_CD_TEXT },
    { "LANGUAGE", TOC_LANGUAGE },
    { "LANGUAGE_MAP", TOC_LANGUAGE_MAP },
    { "TITLE", TOC_TITLE },
    { "PERFORMER", TOC_PERFORMER },
    { "SONGWRITER", TOC_SONGWRITER },
    { "COMPOSER", TOC_COMPOSER },
    { "ARRANGER", TOC_ARRANGER },
    { "MESSAGE", TOC_MESSAGE },
    { "DISC_ID", TOC_DISC_ID },
    { "GENRE", TOC_GENRE },
    { "TOC_INFO1", TOC_TOC_INFO1 },
    { "TOC_INFO2", TOC_TOC_INFO2 },
    { "RESERVED1", TOC_RESERVED1 },
    { "RESERVED2", TOC_RESERVED2 },
    { "RESERVED3", TOC_RESERVED3 },
    { "RESERVED4", TOC_RESERVED4 },
    { "UPC_EAN", TOC_UPC_EAN },
    { "SIZE_INFO", TOC_SIZE_INFO },
    { "EN", TOC_LANG_EN },
};
// Must not be less than the longest entry above: keywordAt asks for this many characters, and a
// longer keyword would never pass its length test.
constexpr size_t kLongestKeyword = 18; // FOUR_CHANNEL_AUDIO

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isPunctuation(char c)
{
    return c == '{' || c == '}' || c == ',' || c == ':' || c == '#';
}

} // namespace

const char* tocTokenName(int token)
{
    return token >= 0 && token < TOC_TOKEN_COUNT ? kTokenNames[token] : "Invalid";
}

TocFileLexer::TocFileLexer(std::FILE* file, const char* path)
    : file_(file)
    , path_(path ? path : "")
{
    skipByteOrderMark();
}

TocFileLexer::TocFileLexer(const char* text, size_t length, const char* path)
    : buffer_(text ? std::string(text, length) : std::string())
    , path_(path ? path : "")
{
    skipByteOrderMark();
}

void TocFileLexer::skipByteOrderMark()
{
    pos_ += utf8BomLength(buffer_.data() + pos_, available(3));
}

// Drops the consumed part once pos_ is beyond kChunk, then appends chunks until n characters are
// there or the input ends. Both steps can move the characters, so a pointer into buffer_ does not
// survive a call, nor one of peek or atEnd; pos_ is kept right.
size_t TocFileLexer::available(size_t n)
{
    while (buffer_.size() - pos_ < n && file_) {
        if (pos_ > kChunk) {
            buffer_.erase(0, pos_);
            pos_ = 0;
        }
        char chunk[kChunk];
        const size_t got = std::fread(chunk, 1, sizeof chunk, file_);
        if (got == 0) {
            file_ = nullptr; // end of input or a read error: the rest is the end
            break;
        }
        buffer_.append(chunk, got);
    }
    return std::min(n, buffer_.size() - pos_);
}

// Counts before it tests: the token that exceeds the limit is not logged, but it takes errors_
// past kMaxErrors, which makes next() end the input.
void TocFileLexer::illegal(const std::string& text)
{
    if (++errors_ > kMaxErrors)
        return;
    logMessage(logERR, nullptr, "%s:%d: Illegal token: %s", path_.c_str(), line_, text.c_str());
}

TocFileToken TocFileLexer::make(TocToken kind, std::string text, int line) const
{
    TocFileToken t;
    t.kind = kind;
    t.text = std::move(text);
    t.line = line;
    return t;
}

// There is no check for a word boundary: TRACKS gives TRACK and leaves S to be reported as
// illegal. Taking the longest match makes MODE1_RAW win over MODE1.
size_t TocFileLexer::keywordAt(TocToken* token)
{
    const size_t have = available(kLongestKeyword);
    const char* at = buffer_.data() + pos_;
    size_t best = 0;
    for (const Keyword& k : kKeywords) {
        const size_t n = std::strlen(k.text);
        if (n > best && n <= have && std::memcmp(at, k.text, n) == 0) {
            best = n;
            *token = k.token;
        }
    }
    return best;
}

TocFileToken TocFileLexer::next()
{
    if (errors_ > kMaxErrors)
        return make(TOC_EOF, "EOF", line_);
    return inString_ ? nextInString() : nextInStart();
}

TocFileToken TocFileLexer::nextInStart()
{
    while (!atEnd() && errors_ <= kMaxErrors) {
        const char c = peek();
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
            continue;
        }
        if (c == '\n') {
            ++pos_;
            ++line_;
            continue;
        }
        if (c == '/' && peek(1) == '/') {
            // Stops before the newline, so that the rule above counts the line.
            while (!atEnd() && peek() != '\n')
                ++pos_;
            continue;
        }
        const int line = line_;
        if (isDigit(c)) {
            std::string digits;
            while (!atEnd() && isDigit(peek()))
                digits += buffer_[pos_++];
            return make(TOC_INTEGER, std::move(digits), line);
        }
        if (c == '"') {
            ++pos_;
            inString_ = true;
            return make(TOC_BEGIN_STRING, "\"", line);
        }
        if (isPunctuation(c)) {
            ++pos_;
            const TocToken kind = c == '{' ? TOC_LBRACE
                : c == '}'                 ? TOC_RBRACE
                : c == ','                 ? TOC_COMMA
                : c == ':'                 ? TOC_COLON
                                           : TOC_HASH;
            return make(kind, std::string(1, c), line);
        }
        TocToken keyword = TOC_INVALID;
        if (const size_t n = keywordAt(&keyword)) {
            std::string text = buffer_.substr(pos_, n);
            pos_ += n;
            return make(keyword, std::move(text), line);
        }
        // A run of characters no rule accepts, up to where a token may start.
        std::string bad;
        // Takes at least one character, so the outer loop moves on even at a lone slash. It stops
        // where a token could begin, so xTRACK reports x and then yields TRACK, and at 64
        // characters, so 200 lower-case letters count as four illegal tokens.
        do {
            bad += buffer_[pos_++];
        } while (!atEnd() && !isBlank(peek()) && !isDigit(peek()) && !isPunctuation(peek()) && peek() != '"'
            && peek() != '/' && !keywordAt(&keyword) && bad.size() < 64);
        illegal(bad);
    }
    return make(TOC_EOF, "EOF", line_);
}

// When the input ends inside a string this returns TOC_EOF, and the parser reports the missing end
// quote.
TocFileToken TocFileLexer::nextInString()
{
    while (!atEnd() && errors_ <= kMaxErrors) {
        const char c = peek();
        const int line = line_;
        if (c == '"') {
            ++pos_;
            inString_ = false;
            return make(TOC_END_STRING, "\"", line);
        }
        if (c == '\t' || c == '\n') {
            ++pos_;
            // Reported before line_ goes up, so a newline is blamed on the line it ends. The
            // string goes on after it.
            illegal(c == '\t' ? "\t" : "\n");
            if (c == '\n')
                ++line_;
            continue;
        }
        if (c == '\\') {
            if (peek(1) == '"') {
                pos_ += 2;
                return make(TOC_STRING_QUOTE, "\"", line);
            }
            if (isDigit(peek(1)) && isDigit(peek(2)) && isDigit(peek(3))) {
                // Read as octal up to the first 8 or 9, cut to a byte.
                unsigned value = 0;
                // For example, \101 gives 65, \777 gives 511 cut to 255, and \189 stops at the 8
                // and gives 1, yet all three digits are consumed.
                for (size_t k = 1; k <= 3 && peek(k) < '8'; ++k)
                    value = value * 8 + unsigned(peek(k) - '0');
                pos_ += 4;
                return make(TOC_STRING_OCTAL, std::string(1, char(value & 0xFF)), line);
            }
            ++pos_;
            // This backslash is a piece of its own, which lets TocFileParser::string recognize it
            // as a separator in file names.
            return make(TOC_STRING, "\\", line);
        }
        std::string run;
        // The stop characters are ASCII, so a multi-byte UTF-8 character is not split between two
        // pieces.
        while (!atEnd()) {
            const char r = peek();
            if (r == '"' || r == '\\' || r == '\t' || r == '\n')
                break;
            run += r;
            ++pos_;
        }
        return make(TOC_STRING, std::move(run), line);
    }
    return make(TOC_EOF, "EOF", line_);
}
