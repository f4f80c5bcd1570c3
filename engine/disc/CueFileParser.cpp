/*
 * Reads a cue sheet and turns it, with the BIN file it names, into a Toc. readCueFile loads the
 * text and hands it to parseCueSheet, where a lexer feeds a one-token-lookahead parser that fills
 * one record per track plus a sheet head. Bad input is reported there and parsing goes on, so one
 * run can report several errors before the sheet is refused. findCueBinFile then works out the
 * data file's path, and buildTocFromCue turns block positions into byte ranges, stopping at its
 * first error. The disc's CD-TEXT goes in last, once the tracks exist.
 */
#include "engine/disc/CueFileParser.h"

#include "engine/core/CdText.h"
#include "engine/core/Log.h"
#include "engine/disc/CdTextPacks.h"
#include "engine/disc/DiscFile.h"
#include "engine/disc/SheetText.h"
#include "engine/disc/Toc.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace
{

// Token numbers; the names are what syntax errors print.
enum CueToken {
    T_INVALID = 0,
    T_EOF = 1,
    T_BEGIN_STRING = 4,
    T_TRACK = 5,
    T_AUDIO = 6,
    T_MODE1_2048 = 7,
    T_MODE1_2352 = 8,
    T_MODE2_2336 = 9,
    T_MODE2_2352 = 10,
    T_INDEX = 11,
    T_FILE = 12,
    T_PREGAP = 13,
    T_POSTGAP = 14,
    T_BINARY = 15,
    T_MOTOROLA = 16,
    T_FLAGS = 17,
    T_CATALOG = 18,
    T_ISRC = 19,
    T_4CH = 20,
    T_INTEGER = 21,
    T_FILE_NAME = 24,
    T_STRING = 26,
    T_CATALOG_NR = 28,
    T_ISRC_CODE = 30,
    T_DCP = 31,
    T_PRE = 32,
    T_COLON = 33,
    T_TITLE = 34,
    T_PERFORMER = 35,
    T_SONGWRITER = 36,
    T_CDTEXTFILE = 37,
};

// Indexed by CueToken value. The entries at 2, 3, 22, 23, 25, 27 and 29 belong to no token but
// must stay, or every name after them would shift and syntax errors would print the wrong ones.
const char* const kTokenNames[] = { "Invalid", "Eof", "[ \\t\\r]", "\\n", "BeginString", "TrackDef", "Audio",
    "Mode1_2048", "Mode1_2352", "Mode2_2336", "Mode2_2352", "Index", "File", "Pregap", "Postgap", "Binary",
    "Motorola", "Flags", "Catalog", "Isrc", "4CH", "Integer", "[ \\t]", "\\\"", "FileName", "\\\"", "String",
    "[ \\t\\r\\n]", "CatalogNr", "[ \\t\\r\\n]", "IsrcCode", "DCP", "PRE", ":", "Title", "Performer",
    "Songwriter", "CdTextFile" };

struct Keyword {
    const char* text;
    CueToken token;
};

// The order of entries does not matter, because the lexer takes the longest match: PREGAP wins
// over PRE. Matching is case-sensitive and asks for no blank after the word, so "TRACK01" reads as
// TRACK followed by 01.
const Keyword kKeywords[] = {
    { "TRACK", T_TRACK },
    { "AUDIO", T_AUDIO },
    { "MODE1/2048", T_MODE1_2048 },
    { "MODE1/2352", T_MODE1_2352 },
    { "MODE2/2336", T_MODE2_2336 },
    { "MODE2/2352", T_MODE2_2352 },
    { "INDEX", T_INDEX },
    { "PREGAP", T_PREGAP },
    { "POSTGAP", T_POSTGAP },
    { "BINARY", T_BINARY },
    { "MOTOROLA", T_MOTOROLA },
    { "FLAGS", T_FLAGS },
    { "4CH", T_4CH },
    { "DCP", T_DCP },
    { "PRE", T_PRE },
    { "FILE", T_FILE },
    { "CATALOG", T_CATALOG },
    { "ISRC", T_ISRC },
    { "TITLE", T_TITLE },
    { "PERFORMER", T_PERFORMER },
    { "SONGWRITER", T_SONGWRITER },
    { "CDTEXTFILE", T_CDTEXTFILE },
};

// Keywords followed by a name or a text, quoted or a single word.
bool takesName(CueToken t)
{
    return t == T_FILE || t == T_TITLE || t == T_PERFORMER || t == T_SONGWRITER || t == T_CDTEXTFILE;
}

// A token owns a copy of its text, and its line is the one it was read on, so messages can still
// name it after the lexer has moved on.
struct Token {
    CueToken kind = T_EOF;
    std::string text;
    int line = 1;
};

// Splits the sheet into tokens with a small state machine. The keyword just read decides how the
// next characters are understood, so that a file called TRACK or a code made only of digits is not
// taken for a keyword or a number. The text is borrowed and must outlive the lexer.
class CueFileLexer
{
public:
    CueFileLexer(const char* text, size_t length, const char* path, bool* errorFlag)
        : p_(text)
        , end_(text + length)
        , path_(path)
        , error_(errorFlag)
    {
    }

    Token next();

private:
    // START reads keywords, numbers and colons. The other states are entered from a keyword or an
    // opening quote and fall back to START once their name, text or code has been read.
    enum Class { START, FILE_NAME, STRING, CATALOG_NR, ISRC_CODE };
    const char* p_;
    const char* end_;
    const char* path_;
    // Points at the parser's own error_, so an illegal token makes the sheet fail even when the
    // tokens around it fit the grammar. A copied parser would still have its lexer report to the
    // original's flag.
    bool* error_;
    Class class_ = START;
    int line_ = 1;

    void illegal(const char* from, const char* to)
    {
        std::string text(from, size_t(to - from));
        logMessage(logERR, nullptr, "%s:%d: Illegal token: %s", path_, line_, text.c_str());
        *error_ = true;
    }
    // An unknown run of characters up to the next blank or quote, reported as one token.
    void skipIllegal()
    {
        const char* from = p_;
        // The first character is taken without a test, so the lexer moves on even when that
        // character is itself a quote, as in CATALOG "123".
        ++p_;
        while (p_ < end_ && *p_ != ' ' && *p_ != '\t' && *p_ != '\r' && *p_ != '\n' && *p_ != '"')
            ++p_;
        illegal(from, p_);
    }
    // Call it after p_ has moved past the token, since the text runs from `from` up to p_, and
    // before line_ is raised for a newline inside the token.
    Token make(CueToken kind, const char* from)
    {
        Token t;
        t.kind = kind;
        t.text.assign(from, size_t(p_ - from));
        t.line = line_;
        return t;
    }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns the next token, looping past blanks, comments and illegal runs. Each branch moves p_
// forward or changes class_, so the loop ends. At the end of the text it gives T_EOF on this and
// every later call, in whatever state the lexer was left.
Token CueFileLexer::next()
{
    while (p_ < end_) {
        const char c = *p_;
        const char* from = p_;
        switch (class_) {
        case START: {
            if (c == ' ' || c == '\t' || c == '\r') {
                ++p_;
                continue;
            }
            if (c == '\n') {
                ++p_;
                ++line_;
                continue;
            }
            // A quote where no name is expected gets a token of its own, which no grammar rule
            // accepts, so the parser reports it. A quote after FILE or TITLE is handled in the
            // FILE_NAME state and gives no such token.
            if (c == '"') {
                ++p_;
                class_ = STRING;
                return make(T_BEGIN_STRING, from);
            }
            if (c == ':') {
                ++p_;
                return make(T_COLON, from);
            }
            // A REM line is a comment: its words are nobody's keywords.
            if (end_ - p_ >= 3 && std::memcmp(p_, "REM", 3) == 0 && (end_ - p_ == 3 || isBlank(p_[3]))) {
                // The newline is left in place for the START branch, which counts the line. REM
                // needs a blank or the end of the text after it, so "REMARK" is not a comment but
                // an illegal token.
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
                continue;
            }
            // Digits are counted first because a keyword may begin with one. "4CH" has one leading
            // digit and a keyword match of 3, so it is a keyword; "01" matches no keyword and
            // becomes an integer.
            size_t digits = 0;
            while (from + digits < end_ && isDigit(from[digits]))
                ++digits;
            const Keyword* best = nullptr;
            size_t bestLength = 0;
            for (const Keyword& k : kKeywords) {
                size_t n = std::strlen(k.text);
                if (n > bestLength && size_t(end_ - from) >= n && std::memcmp(from, k.text, n) == 0) {
                    best = &k;
                    bestLength = n;
                }
            }
            if (best && bestLength >= digits) {
                p_ += bestLength;
                if (takesName(best->token))
                    class_ = FILE_NAME;
                else if (best->token == T_CATALOG)
                    class_ = CATALOG_NR;
                else if (best->token == T_ISRC)
                    class_ = ISRC_CODE;
                return make(best->token, from);
            }
            if (digits > 0) {
                p_ += digits;
                return make(T_INTEGER, from);
            }
            skipIllegal();
            continue;
        }
        case FILE_NAME:
            if (c == ' ' || c == '\t') {
                ++p_;
                continue;
            }
            // The opening quote is dropped, so FILE "a b.bin" BINARY gives T_FILE, a T_STRING
            // holding a b.bin, and T_BINARY.
            if (c == '"') {
                ++p_;
                class_ = STRING;
                continue;
            }
            if (c == '\r' || c == '\n') {
                if (c == '\n')
                    ++line_;
                ++p_;
                illegal(from, p_);
                continue;
            }
            // An unquoted name ends at the first blank or quote. Further words on the line are
            // read as keywords again, so a text of several words needs quotes.
            while (p_ < end_ && *p_ != ' ' && *p_ != '\t' && *p_ != '\r' && *p_ != '\n' && *p_ != '"')
                ++p_;
            class_ = START;
            return make(T_FILE_NAME, from);
        case STRING:
            // The closing quote gives no token. An empty text "" therefore yields no T_STRING at
            // all, which name() turns into an empty string.
            if (c == '"') {
                ++p_;
                class_ = START;
                continue;
            }
            // A newline inside quotes is a token of its own, so a text over several lines arrives
            // as several T_STRING tokens for name() to join. The token is made before line_ goes
            // up, so it carries the line it ends.
            if (c == '\n') {
                ++p_;
                Token t = make(T_STRING, from);
                ++line_;
                return t;
            }
            while (p_ < end_ && *p_ != '"' && *p_ != '\n')
                ++p_;
            return make(T_STRING, from);
        case CATALOG_NR:
        case ISRC_CODE: {
            if (c == ' ' || c == '\t' || c == '\r') {
                ++p_;
                continue;
            }
            if (c == '\n') {
                ++p_;
                ++line_;
                continue;
            }
            // Both codes take digits; an ISRC also takes capital letters, but no small letters or
            // hyphens. Length is not checked here: the parser does that for the catalog number,
            // and Track::setIsrc judges the ISRC.
            auto accepted
                = [this](char ch) { return isDigit(ch) || (class_ == ISRC_CODE && ch >= 'A' && ch <= 'Z'); };
            if (!accepted(c)) {
                skipIllegal();
                continue;
            }
            // The code stops at the first character not accepted and the lexer returns to START.
            // CATALOG 123-456 gives the number 123, and "-456" is then reported as an illegal
            // token.
            while (p_ < end_ && accepted(*p_))
                ++p_;
            CueToken kind = class_ == CATALOG_NR ? T_CATALOG_NR : T_ISRC_CODE;
            class_ = START;
            return make(kind, from);
        }
        }
    }
    Token t;
    t.kind = T_EOF;
    // This text is what a syntax error at the end of the sheet quotes.
    t.text = "EOF";
    t.line = line_;
    return t;
}

// A recursive-descent parser that looks one token ahead. Its methods come in two kinds of failure:
// false means the token stream no longer fits and the caller must skip to a known keyword, while a
// wrong value only sets error_ and parsing carries on in step.
class CueFileParser
{
public:
    CueFileParser(const char* text, size_t length, const char* path, std::vector<CueTrackRecord>* records)
        : lexer_(text, length, path, &error_)
        , path_(path)
        , records_(records)
    {
        // Loads the first lookahead token. It has to happen in the body: lexer_ is initialized
        // before error_, so an illegal token reported any earlier would be wiped out by error_'s
        // initializer.
        advance();
    }

    bool parse();
    const CueSheetHead& sheetHead() const { return head_; }

private:
    static constexpr size_t kMaxTracks = 99;
    // INDEX 01 to 99. INDEX 00 is kept in firstIndexPosition and does not count towards this.
    static constexpr size_t kMaxIndexEntries = 99;

    CueFileLexer lexer_;
    const char* path_;
    std::vector<CueTrackRecord>* records_;
    Token la_;
    // Set by the parser and, through a pointer, by the lexer. Nothing clears it, so one error
    // anywhere makes parse() return false.
    bool error_ = false;
    // Taken from the latest FILE line, 1 for BINARY and 0 for MOTOROLA, and used as the starting
    // flags of every track that follows it.
    int byteOrderFlag_ = 0;
    // Counts TRACK lines, including those that fail or go beyond kMaxTracks, so it can be larger
    // than the number of records.
    int trackCount_ = 0;
    // Kept apart from the name because FILE "" is also a first data file: head_.dataFile stays
    // empty then, and a later line with a real name is still refused.
    bool haveDataFile_ = false;
    CueSheetHead head_;

    void advance() { la_ = lexer_.next(); }
    bool at(CueToken t) const { return la_.kind == t; }
    bool atAny(std::initializer_list<CueToken> set) const
    {
        for (CueToken t : set)
            if (la_.kind == t)
                return true;
        return false;
    }
    void syntaxError(std::initializer_list<CueToken> expected);
    bool expect(CueToken t)
    {
        if (!at(t)) {
            syntaxError({ t });
            return false;
        }
        advance();
        return true;
    }
    bool integer(int32_t* value);
    bool msf(int32_t* blocks);
    // The name or text after FILE, CDTEXTFILE and the CD-TEXT keywords (a quoted text may be empty).
    void name(std::string* text);
    bool atCdText() const { return atAny({ T_TITLE, T_PERFORMER, T_SONGWRITER }); }
    // A TITLE, PERFORMER or SONGWRITER line.
    void cdTextLine(std::vector<std::pair<int, std::string>>* items);
    bool head();
    bool track();
    // Error recovery: drops tokens until one of the set or the end of the text. It does not move
    // when already at one of them, so the caller must have consumed something first, or its loop
    // would stall.
    void skipTo(std::initializer_list<CueToken> set)
    {
        while (!at(T_EOF) && !atAny(set))
            advance();
    }
};

// Reports the lookahead token and what could have stood there, and marks the sheet as failed. It
// consumes nothing; recovery is up to the caller. With one expected token the message ends like:
// missing Integer; with several, like: missing { Binary Motorola }.
void CueFileParser::syntaxError(std::initializer_list<CueToken> expected)
{
    error_ = true;
    std::string text
        = std::string(path_) + ":" + std::to_string(la_.line) + ": syntax error at \"" + la_.text + "\"";
    if (expected.size() == 1) {
        text += " missing ";
        text += kTokenNames[*expected.begin()];
    } else {
        text += " missing {";
        for (CueToken t : expected) {
            text += " ";
            text += kTokenNames[t];
        }
        text += " }";
    }
    diagPrintf("%s\n", text.c_str());
}

bool CueFileParser::integer(int32_t* value)
{
    if (!at(T_INTEGER)) {
        syntaxError({ T_INTEGER });
        return false;
    }
    // Before each step v is at most INT32_MAX, so the 64-bit sum cannot overflow however long the
    // run of digits is. 2147483648 is refused at its last digit.
    int64_t v = 0;
    for (char c : la_.text) {
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) {
            error_ = true;
            diagPrintf(
                "%s:%d: syntax error at \"%s\" number out of range\n", path_, la_.line, la_.text.c_str());
            advance();
            return false;
        }
    }
    *value = int32_t(v);
    advance();
    return true;
}

// Reads minutes:seconds:frames and gives blocks, 75 to the second: 02:30:15 is (2 * 60 + 30) * 75
// + 15 = 11265. A field out of range is reported and counted as 0, but the result is still true,
// since the tokens were all read. The highest minute allowed, 477217, gives at most 2147480999
// blocks, which fits an int32_t.
bool CueFileParser::msf(int32_t* blocks)
{
    int32_t m = 0, s = 0, f = 0;
    // Each field's line is noted before integer() moves the lookahead on, as the ranges are
    // checked only after all three have been read.
    int lm = la_.line;
    if (!integer(&m) || !expect(T_COLON))
        return false;
    int ls = la_.line;
    if (!integer(&s) || !expect(T_COLON))
        return false;
    int lf = la_.line;
    if (!integer(&f))
        return false;
    // Minutes are bounded by the block count's range; a CD has far fewer.
    if (m < 0 || m > INT32_MAX / 4500 - 1) {
        diagPrintf("%s:%d: Illegal minute field: %d\n", path_, lm, m);
        error_ = true;
        m = 0;
    }
    if (s < 0 || s > 59) {
        diagPrintf("%s:%d: Illegal second field: %d\n", path_, ls, s);
        error_ = true;
        s = 0;
    }
    if (f < 0 || f > 74) {
        diagPrintf("%s:%d: Illegal fraction field: %d\n", path_, lf, f);
        error_ = true;
        f = 0;
    }
    *blocks = (m * 60 + s) * 75 + f;
    return true;
}

// Takes either one bare word or any number of string pieces joined together. With neither present
// it leaves the text empty and reports nothing, so callers that need a name check for that
// themselves.
void CueFileParser::name(std::string* text)
{
    text->clear();
    if (at(T_FILE_NAME)) {
        *text = la_.text;
        advance();
        return;
    }
    while (at(T_STRING)) {
        *text += la_.text;
        advance();
    }
}

// The caller must have checked atCdText(): any token other than TITLE and PERFORMER counts as
// SONGWRITER here. Type, keyword and line are saved before advance() replaces the lookahead. A
// text that cannot be converted is reported with its reason, and the item is still added, as the
// failed sheet is refused anyway.
void CueFileParser::cdTextLine(std::vector<std::pair<int, std::string>>* items)
{
    const int type = at(T_TITLE) ? CdTextItem::TITLE
        : at(T_PERFORMER)        ? CdTextItem::PERFORMER
                                 : CdTextItem::SONGWRITER;
    const std::string keyword = la_.text;
    const int line = la_.line;
    advance();
    std::string text, cdText, misfits;
    name(&text);
    if (!sheetTextToCdText(text, &cdText, &misfits)) {
        logMessage(logERR, nullptr, "%s:%d: %s \"%s\" %s.", path_, line, keyword.c_str(), text.c_str(),
            cdTextMisfitReason(misfits).c_str());
        error_ = true;
    }
    items->emplace_back(type, cdText);
}

// Reads one line that belongs to the disc. Whatever is not CD-TEXT, CDTEXTFILE or CATALOG is taken
// for FILE, so callers must make sure of the lookahead. A repeated CATALOG or CDTEXTFILE replaces
// the earlier one.
bool CueFileParser::head()
{
    if (atCdText()) {
        cdTextLine(&head_.discText.items);
        return true;
    }
    if (at(T_CDTEXTFILE)) {
        const int line = la_.line;
        advance();
        name(&head_.discText.packFile);
        head_.discText.packFileLine = line;
        if (head_.discText.packFile.empty()) {
            logMessage(logERR, nullptr, "%s:%d: CDTEXTFILE names no file.", path_, line);
            error_ = true;
        }
        return true;
    }
    if (at(T_CATALOG)) {
        advance();
        if (!at(T_CATALOG_NR)) {
            syntaxError({ T_CATALOG_NR });
            return false;
        }
        // The lexer has let only digits through, so the length is all that is left to check. The
        // value is stored either way, with its line, so that buildTocFromCue can name that line if
        // the Toc refuses the number.
        if (la_.text.size() != 13) {
            logMessage(
                logERR, nullptr, "%s:%d: Illegal catalog number: %s.", path_, la_.line, la_.text.c_str());
            error_ = true;
        }
        head_.catalog = la_.text;
        head_.catalogLine = la_.line;
        advance();
        return true;
    }
    const int line = la_.line;
    advance(); // FILE
    std::string fileName;
    name(&fileName);
    // Every track is read from one data file: a sheet naming two cannot be written as it says.
    if (haveDataFile_ && fileName != head_.dataFile) {
        logMessage(logERR, nullptr, "%s:%d: Only one data file is supported.", path_, line);
        error_ = true;
    }
    // Only the first FILE line sets the name and its line. A repeat naming the same file may still
    // change the byte order for the tracks after it.
    if (!haveDataFile_) {
        head_.dataFile = fileName;
        head_.dataFileLine = line;
        haveDataFile_ = true;
    }
    if (at(T_BINARY)) {
        byteOrderFlag_ = 1;
    } else if (at(T_MOTOROLA)) {
        byteOrderFlag_ = 0;
    } else {
        syntaxError({ T_BINARY, T_MOTOROLA });
        return false;
    }
    advance();
    return true;
}

// Reads one TRACK block in the order the grammar demands: number, mode, then flags, ISRC and
// CD-TEXT in any mix, an optional PREGAP, the indexes, an optional POSTGAP. On false no record is
// added, so later records no longer line up with track numbers; this does no harm because parse()
// then fails too.
bool CueFileParser::track()
{
    const int trackLine = la_.line;
    advance(); // TRACK
    ++trackCount_;
    const int number = trackCount_;
    int32_t written = 0;
    const int numberLine = la_.line;
    if (!integer(&written))
        return false;
    // Tracks are numbered by their order: a sheet that numbers them otherwise is refused.
    if (written != number) {
        logMessage(logERR, nullptr, "%s:%d: Track number %d is out of sequence, expected %d.", path_,
            numberLine, int(written), number);
        error_ = true;
    }

    CueTrackRecord record;
    record.trackLine = trackLine;
    switch (la_.kind) {
    case T_AUDIO:
        record.mode = TrackData::AUDIO;
        break;
    case T_MODE1_2048:
        record.mode = TrackData::MODE1;
        break;
    case T_MODE1_2352:
        record.mode = TrackData::MODE1_RAW;
        break;
    case T_MODE2_2336:
        record.mode = TrackData::MODE2_FORM_MIX;
        break;
    case T_MODE2_2352:
        record.mode = TrackData::MODE2_RAW;
        break;
    default:
        syntaxError({ T_AUDIO, T_MODE1_2048, T_MODE1_2352, T_MODE2_2336, T_MODE2_2352 });
        return false;
    }
    advance();
    record.flags = byteOrderFlag_;

    while (atAny({ T_FLAGS, T_ISRC }) || atCdText()) {
        if (atCdText()) {
            cdTextLine(&record.cdText);
        } else if (at(T_FLAGS)) {
            advance();
            if (!atAny({ T_4CH, T_DCP, T_PRE })) {
                syntaxError({ T_4CH, T_DCP, T_PRE });
                return false;
            }
            while (atAny({ T_4CH, T_DCP, T_PRE })) {
                record.flags |= at(T_DCP) ? CueTrackRecord::FLAG_DCP
                    : at(T_4CH)           ? CueTrackRecord::FLAG_4CH
                                          : CueTrackRecord::FLAG_PRE;
                advance();
            }
        } else {
            advance();
            if (!at(T_ISRC_CODE)) {
                syntaxError({ T_ISRC_CODE });
                return false;
            }
            logMessage(logDEBUG, nullptr, "ISRC: %s", la_.text.c_str());
            // A temporary track lends its ISRC check, so a bad code is reported here with its
            // line. buildTocFromCue sets the code again on the real track.
            if (Track(TrackData::AUDIO, TrackData::SUBCHAN_NONE).setIsrc(la_.text.c_str()) != 0) {
                logMessage(
                    logERR, nullptr, "%s:%d: Illegal ISRC code: %s.", path_, la_.line, la_.text.c_str());
                error_ = true;
            }
            record.isrc = la_.text;
            record.isrcLine = la_.line;
            advance();
        }
    }

    bool hadPregap = false;
    if (at(T_PREGAP)) {
        advance();
        if (!msf(&record.pregap))
            return false;
        hadPregap = true;
    }

    if (!at(T_INDEX)) {
        if (hadPregap)
            syntaxError({ T_INDEX });
        else
            syntaxError({ T_INDEX, T_PREGAP, T_FLAGS, T_ISRC, T_TITLE, T_PERFORMER, T_SONGWRITER });
        return false;
    }
    // The first INDEX line marks where the track's data starts in the BIN, whether it is INDEX 00
    // or INDEX 01.
    record.firstIndexLine = la_.line;
    advance();
    int32_t indexNumber = 0;
    if (!integer(&indexNumber) || !msf(&record.firstIndexPosition))
        return false;
    // indexPositions begins with INDEX 01. An INDEX 00 is left out of it and lives on only as
    // firstIndexPosition, from which the length of the gap before INDEX 01 follows.
    if (indexNumber == 1) {
        record.indexPositions.push_back(record.firstIndexPosition);
        record.indexLines.push_back(record.firstIndexLine);
    }
    // A track starts at INDEX 01, after INDEX 00 at most; the numbers then go up by one.
    bool index1Missing = indexNumber > 1;
    bool index1Reported = false;
    int32_t expected = indexNumber + 1;

    while (at(T_INDEX) || atCdText()) {
        if (atCdText()) {
            cdTextLine(&record.cdText);
            continue;
        }
        const int line = la_.line;
        advance();
        int32_t position = 0;
        if (!integer(&indexNumber) || !msf(&position))
            return false;
        if (indexNumber != expected) {
            if (expected == 1) {
                logMessage(logERR, nullptr, "%s:%d: Track %d: Missing Index 1.", path_, line, number);
                index1Missing = index1Reported = true;
            } else {
                logMessage(logERR, nullptr, "%s:%d: Index number %d is out of sequence, expected %d.", path_,
                    line, int(indexNumber), int(expected));
            }
            error_ = true;
        }
        // Counts on from the number just read, so one gap gives one report: with 1, 3, 4 only the
        // 3 is out of sequence.
        expected = indexNumber + 1;
        if (record.indexPositions.size() >= kMaxIndexEntries) {
            logMessage(logERR, nullptr, "%s:%d: Too many index marks.", path_, line);
            error_ = true;
        } else {
            record.indexPositions.push_back(position);
            record.indexLines.push_back(line);
        }
    }

    // The post-gap would be left out of the disc, and every later track would start early.
    if (at(T_POSTGAP)) {
        logMessage(logERR, nullptr, "%s:%d: Track %d: POSTGAP is not supported.", path_, la_.line, number);
        error_ = true;
        // The length is read although it is not used, so that the lookahead stands at the next
        // TRACK or FILE and a POSTGAP does not cause a syntax error as well.
        advance();
        int32_t postgap = 0;
        if (!msf(&postgap))
            return false;
    }

    // Catches a track that starts above INDEX 01 and one that has only an INDEX 00. index1Reported
    // keeps a jump such as 00 to 02, already reported in the loop, from being reported twice.
    if ((index1Missing || record.indexPositions.empty()) && !index1Reported) {
        logMessage(logERR, nullptr, "%s:%d: Track %d: Missing Index 1.", path_, trackLine, number);
        error_ = true;
    }
    // Tests for exactly track 100, so the message comes once and not for each track after it.
    if (number == int(kMaxTracks) + 1) {
        logMessage(logERR, nullptr, "%s:%d, Too many tracks.", path_, trackLine);
        error_ = true;
    }
    if (records_->size() < kMaxTracks)
        records_->push_back(std::move(record));
    return true;
}

// Runs in two phases: disc lines up to the first TRACK, then tracks with FILE lines allowed
// between them. After a syntax error it skips to a keyword it can resume from. Every round
// consumes at least one token, so the loops end on any input.
bool CueFileParser::parse()
{
    const std::initializer_list<CueToken> heads
        = { T_FILE, T_CATALOG, T_TITLE, T_PERFORMER, T_SONGWRITER, T_CDTEXTFILE, T_TRACK };
    while (!at(T_TRACK) && !at(T_EOF)) {
        if (atAny(heads)) {
            if (!head())
                skipTo(heads);
        } else {
            syntaxError(heads);
            advance();
            skipTo(heads);
        }
    }
    // A sheet without a single TRACK is an error, even when all its disc lines were good.
    if (at(T_EOF))
        syntaxError(heads);
    while (at(T_TRACK)) {
        if (!track())
            skipTo({ T_TRACK, T_FILE });
        // A FILE line between tracks: the same data file again, or a second one.
        while (at(T_FILE))
            if (!head())
                skipTo({ T_TRACK, T_FILE });
        // Once tracks have begun, a disc line such as CATALOG is a syntax error, and everything up
        // to the next TRACK is passed over.
        if (!at(T_TRACK) && !at(T_EOF)) {
            syntaxError({ T_TRACK, T_EOF });
            advance();
            skipTo({ T_TRACK });
        }
    }
    return !error_;
}

// The result keeps its slash, so a name can be appended directly: "a/b.cue" gives "a/", and a path
// without a slash gives an empty string.
std::string parentFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The packs of a CD-TEXT file: 18-byte packs, after a 4-byte header (their length + 2,
// big-endian, and two reserved bytes) when it has one; a zero byte may end the file.
bool readCdTextFile(const char* cuePath, const CueDiscText& text, Toc* toc)
{
    static constexpr uint64_t kMaxPacks = 8 * 256;
    const std::string path = findCueBinFile(cuePath, text.packFile);
    const int line = text.packFileLine;
    DiscFile file;
    uint64_t size = 0;
    if (!file.open(path.c_str()) || !file.size(&size)) {
        logMessage(logERR, nullptr, "%s:%d: Cannot read CD-TEXT file '%s': %s", cuePath, line, path.c_str(),
            file.errorText());
        return false;
    }
    std::vector<unsigned char> data;
    // A file above 36869 bytes is not read at all. Its data stays empty, and the check below
    // refuses it as no pack file.
    if (size <= 4 + kMaxPacks * 18 + 1) {
        data.resize(size_t(size));
        if (file.read(data.data(), size) != int64_t(size)) {
            logMessage(logERR, nullptr, "%s:%d: Cannot read CD-TEXT file '%s': %s", cuePath, line,
                path.c_str(), file.errorText());
            return false;
        }
    }
    size_t from = 0, packBytes = data.size();
    if (packBytes % 18 == 1 && data.back() == 0)
        --packBytes;
    // The header is recognized by arithmetic: 40 bytes are 4 + 2 * 18, and the first two bytes
    // must then say 38, which is the packs' 36 bytes plus 2. Without that agreement the file is
    // refused rather than read from a guessed offset.
    if (packBytes % 18 != 0 && packBytes >= 4 && (packBytes - 4) % 18 == 0
        && (size_t(data[0]) << 8 | data[1]) == packBytes - 2) {
        from = 4;
        packBytes -= 4;
    }
    if (data.empty() || packBytes == 0 || packBytes % 18 != 0) {
        logMessage(
            logERR, nullptr, "%s:%d: '%s' is not a file of CD-TEXT packs.", cuePath, line, path.c_str());
        return false;
    }
    if (decodeCdTextPacks(toc, data.data() + from, long(packBytes / 18), "readCueFile") != 0) {
        logMessage(
            logERR, nullptr, "%s:%d: The CD-TEXT packs of '%s' cannot be used.", cuePath, line, path.c_str());
        return false;
    }
    return true;
}

// Every text field a language block holds for the disc or a track is held by all of them, as
// CD-TEXT wants it: a track without its own performer is the disc's performer's; any other
// field the sheet gives no text for is empty (a player would show the disc's title otherwise).
void completeCdText(Toc* toc)
{
    // Composer, arranger and message have no keyword in the sheet, but the packs of a CDTEXTFILE
    // can bring them.
    static const int kTexts[] = { CdTextItem::TITLE, CdTextItem::PERFORMER, CdTextItem::SONGWRITER,
        CdTextItem::COMPOSER, CdTextItem::ARRANGER, CdTextItem::MESSAGE };
    for (int block = 0; block < CdTextSet::kBlocks; ++block) {
        // Blocks without a language are passed over, so the language of block 0 has to be set
        // before this function runs.
        if (toc->cdTextLanguage(block) < 0)
            continue;
        for (int type : kTexts) {
            // Track 0 stands for the disc. A type that neither the disc nor any track holds in
            // this block is left out altogether, instead of being filled with empty texts.
            const CdTextItem* disc = toc->findCdTextItem(0, block, type);
            bool any = disc != nullptr;
            for (int t = 1; t <= toc->trackCount() && !any; ++t)
                any = toc->findCdTextItem(t, block, type) != nullptr;
            if (!any)
                continue;
            const std::string inherited
                = disc && type == CdTextItem::PERFORMER ? disc->text() : std::string();
            // With a disc performer "X" and a performer of its own only on track 1, track 2 gets
            // "X". If only tracks have performers, the disc and the remaining tracks get an empty
            // one.
            for (int t = 0; t <= toc->trackCount(); ++t)
                if (!toc->findCdTextItem(t, block, type))
                    toc->addCdTextItem(t, new CdTextItem(type, block, t == 0 ? "" : inherited.c_str()));
        }
    }
}

// The sheet's CD-TEXT of the disc: the packs of its CDTEXTFILE, then its own lines.
bool addDiscText(const char* cuePath, const CueDiscText& text, Toc* toc)
{
    if (!text.packFile.empty() && !readCdTextFile(cuePath, text, toc))
        return false;
    for (const auto& [type, value] : text.items)
        toc->addCdTextItem(0, new CdTextItem(type, 0, value.c_str()));
    // Texts written without a language are English, as toc files name it (EN).
    bool any = toc->cdText().itemCount() > 0;
    for (const TocTrackEntry* e = toc->firstEntry(); e && !any; e = e->next)
        any = e->track->cdText().itemCount() > 0;
    // A language that the CDTEXTFILE's packs have already given block 0 is kept.
    if (any && toc->cdTextLanguage(0) < 0)
        toc->setCdTextLanguage(0, 9);
    completeCdText(toc);
    return true;
}

// "sheet:line", or the sheet alone for a line it does not have.
std::string sheetLine(const char* cuePath, int line)
{
    return line > 0 ? std::string(cuePath) + ":" + std::to_string(line) : std::string(cuePath);
}

} // namespace

// Clears the records first and fills them even when the sheet fails, so they are usable only if
// the result is true. A leading UTF-8 byte order mark is skipped, as the lexer would report it as
// an illegal token. The head is optional and is copied out on failure too.
bool parseCueSheet(const char* text, size_t length, const char* path, std::vector<CueTrackRecord>* records,
    CueSheetHead* head)
{
    records->clear();
    const size_t bom = utf8BomLength(text, length);
    CueFileParser parser(text + bom, length - bom, path ? path : "", records);
    const bool ok = parser.parse();
    if (head)
        *head = parser.sheetHead();
    return ok;
}

Toc* readCueFile(std::FILE* file, const char* path)
{
    captureOutput(1, nullptr);
    std::string text;
    char buffer[2000];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::vector<CueTrackRecord> records;
    CueSheetHead head;
    bool ok = parseCueSheet(text.data(), text.size(), path, &records, &head);
    // Ends what the first captureOutput call began. No return stands between the two, so the pair
    // stays matched for good and bad sheets alike.
    captureOutput(0, "cueParser");
    if (!ok || records.empty())
        return nullptr;
    std::string bin = findCueBinFile(path, head.dataFile);
    return buildTocFromCue(path, bin.c_str(), records, &head);
}

// Gives the path of a file the sheet names: an absolute name stays as it is, another is taken from
// the sheet's folder. With no name it falls back to the sheet's own path with .bin in place of the
// extension. Without a sheet path the result is empty. It also serves for the CDTEXTFILE.
std::string findCueBinFile(const char* cuePath, const std::string& named)
{
    if (!cuePath || !*cuePath)
        return {};
    if (!named.empty()) {
        // Sheets written on Windows use backslashes; relative names are beside the sheet.
        std::string name = named;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        return name[0] == '/' ? name : parentFolder(cuePath) + name;
    }
    std::string path(cuePath);
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // The dot counts only after the last slash: "a/disc.cue" becomes "a/disc.bin", while
    // "a.b/disc" has no extension and becomes "a.b/disc.bin".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    return path + ".bin";
}

// Builds the Toc from records in track order, each piece referring to a byte range of the BIN. The
// head may be null, which leaves out catalog and disc text. Returns null after an error; otherwise
// the caller owns the Toc.
Toc* buildTocFromCue(const char* cuePath, const char* binPath, const std::vector<CueTrackRecord>& records,
    const CueSheetHead* head)
{
    const CueSheetHead noHead;
    if (!head)
        head = &noHead;
    const std::string fileLine = sheetLine(cuePath, head->dataFileLine);
    uint64_t size = 0;
    {
        // The BIN is opened here only to prove it can be read and to learn its size, and is closed
        // again at the end of this scope.
        DiscFile bin;
        if (!bin.open(binPath)) {
            logMessage(logERR, nullptr, "%s: Cannot open bin file '%s': %s", fileLine.c_str(), binPath,
                bin.errorText());
            return nullptr;
        }
        if (!bin.size(&size)) {
            logMessage(logERR, nullptr, "%s: Cannot access bin file '%s': %s", fileLine.c_str(), binPath,
                bin.errorText());
            return nullptr;
        }
    }
    if (size > TrackData::kMaxFileSize) {
        logMessage(logERR, nullptr, "%s: Bin file '%s' is larger than 4 GiB.", fileLine.c_str(), binPath);
        return nullptr;
    }

    // Held by a unique_ptr so that each early return frees the half-built Toc; release() hands it
    // to the caller on success.
    auto toc = std::make_unique<Toc>();
    if (!head->catalog.empty() && toc->setCatalog(head->catalog.c_str()) != 0) {
        logMessage(logERR, nullptr, "%s: Illegal catalog number: %s.",
            sheetLine(cuePath, head->catalogLine).c_str(), head->catalog.c_str());
        return nullptr;
    }
    if (records.empty())
        return toc.release();

    // Data before the first track's first index belongs to no track.
    uint64_t byteOffset
        = uint64_t(records[0].firstIndexPosition) * uint64_t(TrackData::blockSize(records[0].mode, 0));
    // byteOffset is carried from track to track because sheet positions count blocks, and block
    // sizes differ by mode. After a data track of 1000 blocks of 2048 bytes, the next track starts
    // at byte 2048000 whatever its own block size.
    const size_t count = records.size();
    for (size_t i = 0; i < count; ++i) {
        const CueTrackRecord& r = records[i];
        const int number = int(i) + 1;
        const bool audio = r.mode == TrackData::AUDIO;
        const uint64_t blockSize = uint64_t(TrackData::blockSize(r.mode, 0));
        Track track(r.mode, TrackData::SUBCHAN_NONE);
        switch (r.mode) {
        case TrackData::MODE1:
        case TrackData::MODE2:
        case TrackData::MODE1_RAW:
            toc->setDiscType(Toc::CD_ROM);
            break;
        case TrackData::MODE2_FORM_MIX:
        case TrackData::MODE2_RAW:
            toc->setDiscType(Toc::CD_ROM_XA);
            break;
        default:
            break;
        }
        track.setCopyPermitted(r.flags & CueTrackRecord::FLAG_DCP);
        track.setPreEmphasis(r.flags & CueTrackRecord::FLAG_PRE);
        track.setFourChannelAudio(r.flags & CueTrackRecord::FLAG_4CH);
        if (!r.isrc.empty() && track.setIsrc(r.isrc.c_str()) != 0) {
            logMessage(logERR, nullptr, "%s: Illegal ISRC code of track %d: %s.",
                sheetLine(cuePath, r.isrcLine).c_str(), number, r.isrc.c_str());
            return nullptr;
        }

        // The track's bytes in the BIN: whole blocks, but for the last track what the BIN holds.
        uint64_t bytes = 0;
        if (i + 1 < count) {
            // A track reaches up to the first index of the next one, so an INDEX 00 gap belongs to
            // the track it introduces. First indexes must rise strictly; an equal or smaller one
            // would give an empty or negative length.
            int64_t blocks = int64_t(records[i + 1].firstIndexPosition) - r.firstIndexPosition;
            if (blocks <= 0) {
                logMessage(logERR, nullptr, "%s: Invalid start offset for track %d.",
                    sheetLine(cuePath, records[i + 1].firstIndexLine).c_str(), number + 1);
                return nullptr;
            }
            bytes = uint64_t(blocks) * blockSize;
        } else {
            const std::string line = sheetLine(cuePath, r.firstIndexLine);
            // This keeps the unsigned subtraction below from wrapping. As byteOffset is the sum of
            // all earlier tracks, it also catches a BIN that ends before one of those does.
            if (size <= byteOffset) {
                logMessage(logERR, nullptr, "%s: Length of bin file \"%s\" does not match cue file.",
                    line.c_str(), binPath);
                return nullptr;
            }
            bytes = size - byteOffset;
            // A part of a block is completed with zeros (silence) rather than left out; a part
            // of an audio sample cannot be.
            const uint64_t over = bytes % blockSize;
            // With 2352-byte audio blocks, 1000 bytes left over are 250 whole samples and pass
            // with a warning that names the 1352 missing bytes. 1001 bytes would cut a sample in
            // two and are refused.
            if (over != 0 && audio && over % 4 != 0) {
                logMessage(logERR, nullptr,
                    "%s: Length of bin file \"%s\" is not a multiple of block size: the %llu bytes after "
                    "its last whole block are no whole number of audio samples (4 bytes each).",
                    line.c_str(), binPath, (unsigned long long)over);
                return nullptr;
            }
            if (over != 0)
                logMessage(logWARN, nullptr,
                    "Length of bin file \"%s\" is not a multiple of block size: its last %llu bytes were "
                    "written as the last block of track %d, completed with %llu bytes of %s.",
                    binPath, (unsigned long long)over, number, (unsigned long long)(blockSize - over),
                    audio ? "silence" : "zeros");
        }

        if (!audio) {
            // A PREGAP is not in the BIN: it becomes a piece without a file, and byteOffset does
            // not move for it. Data counts its length in bytes, audio in samples.
            if (r.pregap > 0)
                track.appendPiece(TrackData(r.mode, TrackData::SUBCHAN_NONE, uint64_t(r.pregap) * blockSize));
            track.appendPiece(TrackData(r.mode, TrackData::SUBCHAN_NONE, binPath, byteOffset, bytes));
        } else {
            if (r.pregap > 0)
                track.appendPiece(TrackData(uint64_t(r.pregap) * MsfTime::kSamplesPerBlock));
            TrackData samples(binPath, byteOffset, 0, bytes / 4);
            // Set for tracks under a BINARY file line, since the sample order in the file is what
            // FILE declares.
            samples.setSwapSamples(r.flags & CueTrackRecord::FLAG_LITTLE_ENDIAN);
            track.appendPiece(samples);
        }

        // INDEX 01 may share the position of the first index, which is the normal case without an
        // INDEX 00, but it cannot lie before it.
        if (r.indexPositions.empty() || r.indexPositions[0] < r.firstIndexPosition) {
            const int line = r.indexLines.empty() ? r.firstIndexLine : r.indexLines[0];
            logMessage(logERR, nullptr, "%s: Invalid offset for Index 1 of track %d.",
                sheetLine(cuePath, line).c_str(), number);
            return nullptr;
        }
        // The start is measured from the beginning of the track's pieces. INDEX 00 at block 1000
        // and INDEX 01 at 1150 give 150; a lone INDEX 01 after PREGAP 00:02:00 gives 150 as well.
        track.setStart(MsfTime(r.indexPositions[0] - r.firstIndexPosition + r.pregap));
        for (size_t k = 1; k < r.indexPositions.size(); ++k) {
            if (r.indexPositions[k] <= r.indexPositions[k - 1]) {
                const int line = k < r.indexLines.size() ? r.indexLines[k] : 0;
                logMessage(logERR, nullptr, "%s: Invalid offset for index %d of track %d.",
                    sheetLine(cuePath, line).c_str(), int(k) + 1, number);
                return nullptr;
            }
            // Further marks are measured from INDEX 01, not from the start of the pieces. Entry k
            // is index number k + 1.
            track.appendIndexMark(MsfTime(r.indexPositions[k] - r.indexPositions[0]));
        }
        for (const auto& [type, text] : r.cdText)
            track.addCdTextItem(new CdTextItem(type, 0, text.c_str()));
        if (toc->appendTrack(&track))
            return nullptr;
        byteOffset += bytes;
    }
    // Must follow the track loop: decoded pack items for tracks the Toc does not have yet would be
    // dropped, and completeCdText fills gaps only for tracks already appended.
    if (!addDiscText(cuePath, head->discText, toc.get()))
        return nullptr;
    return toc.release();
}
