/*
 * Turns the tokens of a toc file into a Toc that the caller owns, or null if the parser or the
 * lexer met an error. The parser holds one token of lookahead: a rule starts with its own first
 * token there and leaves the token after its last. parse() reads the disc head and disc CD-TEXT,
 * then calls track() for each track, which fills a local Track and hands it to the Toc at the end.
 * Value readers return false only for a syntax error, after skipping to the follow set; a value
 * out of range is reported and replaced, and parsing goes on.
 */
#include "engine/disc/TocFileParser.h"

#include "engine/core/Log.h"
#include "engine/disc/SheetText.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocFileLexer.h"
#include "engine/disc/TocPaths.h"

#include <bitset>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An LL(1) recursive-descent parser over TocFileLexer. After a syntax error a rule skips
// tokens until one that may follow it, so that later errors are reported too; any error
// refuses the whole file. Value errors leave 0 or a default in place.

namespace
{

using TokenSet = std::bitset<TOC_TOKEN_COUNT>;

TokenSet tokens(std::initializer_list<TocToken> list)
{
    TokenSet s;
    for (TocToken t : list)
        s.set(size_t(t));
    return s;
}

const TokenSet kDiscTypes = tokens({ TOC_CD_DA, TOC_CD_ROM, TOC_CD_ROM_XA, TOC_CD_I });
const TokenSet kTrackModes = tokens({ TOC_AUDIO, TOC_MODE1, TOC_MODE1_RAW, TOC_MODE2, TOC_MODE2_RAW,
    TOC_MODE2_FORM1, TOC_MODE2_FORM2, TOC_MODE2_FORM_MIX });
// Must stay below kTrackModes, since constants at namespace scope are initialized in order of
// appearance. MODE0 is accepted only through this set, after ZERO, and not as the mode of a track.
const TokenSet kDataModes = kTrackModes | tokens({ TOC_MODE0 });
const TokenSet kSubChannels = tokens({ TOC_RW, TOC_RW_RAW });
const TokenSet kFlags
    = tokens({ TOC_ISRC, TOC_NO, TOC_COPY, TOC_PRE_EMPHASIS, TOC_TWO_CHANNEL, TOC_FOUR_CHANNEL });
const TokenSet kStatements
    = tokens({ TOC_AUDIOFILE, TOC_FILE, TOC_DATAFILE, TOC_FIFO, TOC_SILENCE, TOC_ZERO });
const TokenSet kElements = kStatements | tokens({ TOC_START, TOC_END });
const TokenSet kPackTypes = tokens({ TOC_TITLE, TOC_PERFORMER, TOC_SONGWRITER, TOC_COMPOSER, TOC_ARRANGER,
    TOC_MESSAGE, TOC_DISC_ID, TOC_GENRE, TOC_TOC_INFO1, TOC_TOC_INFO2, TOC_RESERVED1, TOC_RESERVED2,
    TOC_RESERVED3, TOC_RESERVED4, TOC_UPC_EAN, TOC_ISRC, TOC_SIZE_INFO });
const TokenSet kStringPieces = tokens({ TOC_STRING, TOC_STRING_QUOTE, TOC_STRING_OCTAL });

constexpr size_t kMaxBinaryData = 3072;
// Beyond this many errors the input is not a toc file worth reading further.
constexpr int kMaxErrors = TocFileLexer::kMaxErrors;
// The largest minute whose block number still fits an int32_t with 59 seconds and 74 frames added:
// 477217 * 4500 + 4499 is 2147480999, and one more minute would pass INT32_MAX.
constexpr int32_t kMaxMinute = (INT32_MAX - 59 * 75 - 74) / 4500;

// An unlisted token also gives AUDIO, so callers first check that it is in kTrackModes or
// kDataModes.
TrackData::Mode modeOf(TocToken t)
{
    switch (t) {
    case TOC_MODE0:
        return TrackData::MODE0;
    case TOC_MODE1:
        return TrackData::MODE1;
    case TOC_MODE1_RAW:
        return TrackData::MODE1_RAW;
    case TOC_MODE2:
        return TrackData::MODE2;
    case TOC_MODE2_RAW:
        return TrackData::MODE2_RAW;
    case TOC_MODE2_FORM1:
        return TrackData::MODE2_FORM1;
    case TOC_MODE2_FORM2:
        return TrackData::MODE2_FORM2;
    case TOC_MODE2_FORM_MIX:
        return TrackData::MODE2_FORM_MIX;
    default:
        return TrackData::AUDIO;
    }
}

// ISRC and UPC_EAN share one pack type. The types after TITLE are found by distance, so the tokens
// from TOC_TITLE to TOC_RESERVED4 must keep the order of the CdTextItem values, without gaps:
// TOC_GENRE is 7 past TOC_TITLE and gives TITLE + 7.
int packTypeOf(TocToken t)
{
    if (t == TOC_ISRC || t == TOC_UPC_EAN)
        return CdTextItem::UPC_EAN;
    if (t == TOC_SIZE_INFO)
        return CdTextItem::SIZE_INFO;
    return CdTextItem::TITLE + (int(t) - int(TOC_TITLE));
}

// Good for one parse, as parse() moves the finished Toc out. The lexer is held by reference and
// must outlive the parser.
class TocFileParser
{
public:
    TocFileParser(TocFileLexer& lexer, const char* path)
        : lexer_(lexer)
        , path_(path ? path : "")
    {
        folder_ = tocFolderOf(path_);
        // Loads the first token, because the rules expect la_ to be valid on entry. This may
        // already report an illegal token.
        advance();
    }

    // The Toc, or null when any error was met.
    std::unique_ptr<Toc> parse();

private:
    TocFileLexer& lexer_;
    std::string path_;
    std::string folder_;
    TocFileToken la_;
    // Set by the first parser error and never cleared. Illegal tokens do not set it; they are in
    // the lexer's own count.
    bool error_ = false;
    int errors_ = 0;
    // Once set, advance() does nothing and la_ stays at TOC_EOF, which ends the loops over tokens.
    bool gaveUp_ = false;
    std::unique_ptr<Toc> toc_;

    // --- tokens
    void advance();
    bool at(TocToken t) const { return la_.kind == t; }
    bool in(const TokenSet& s) const { return s.test(size_t(la_.kind)); }
    // Leaves the token it stops at unconsumed, for the caller or an outer rule. The end of input
    // stops it whatever the set holds.
    void skipTo(const TokenSet& follow)
    {
        while (!at(TOC_EOF) && !in(follow))
            advance();
    }
    // After a mismatch the result is false even if the skip ends on a token of the wanted kind;
    // that token is not consumed.
    bool expect(TocToken t, const TokenSet& follow)
    {
        if (at(t)) {
            advance();
            return true;
        }
        syntaxError(tokens({ t }));
        skipTo(follow);
        return false;
    }

    // --- reports
    void error(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void syntaxError(const TokenSet& expected);

    // --- values; on a syntax error they skip to `follow` and return false
    bool integer(uint64_t* value, const TokenSet& follow);
    bool msf(int32_t* blocks, const TokenSet& follow);
    bool msfRest(uint64_t minute, int minuteLine, int32_t* blocks, const TokenSet& follow);
    bool samples(uint64_t* value, const TokenSet& follow);
    bool dataLength(
        TrackData::Mode mode, TrackData::SubChannelMode sub, uint64_t* bytes, const TokenSet& follow);
    // The pieces of a string as written, with whether each is text as typed (not an escape).
    using StringPieces = std::vector<std::pair<bool, std::string>>;
    bool string(std::string* out, bool allowEmpty, bool fileName, const TokenSet& follow,
        StringPieces* pieces = nullptr);
    // A CD-TEXT item's text, in ISO 8859-1: typed text in UTF-8 is converted.
    bool cdTextString(std::string* out, int packType, int line, const TokenSet& follow);
    bool fileName(std::string* out, const TokenSet& follow);

    // --- rules
    void track();
    bool statement(Track& track);
    void cdTextBlock(Track* track, const TokenSet& follow);
    void languageMap(const TokenSet& follow);
    void languageBlock(Track* track, const TokenSet& follow);
    void cdTextItem(Track* track, int block, const TokenSet& follow);
    bool binaryData(std::vector<uint8_t>* data, const TokenSet& follow);
};

// The limit counts parser and lexer errors together, so 60 of one and 41 of the other are enough.
// The current token is then overwritten with TOC_EOF, so that the rules wind down as at the end of
// input.
void TocFileParser::advance()
{
    if (gaveUp_)
        return;
    la_ = lexer_.next();
    if (errors_ + lexer_.errorCount() > kMaxErrors) {
        gaveUp_ = true;
        error_ = true;
        logMessage(logERR, nullptr, "%s:%d: Too many errors, giving up.", path_.c_str(), la_.line);
        la_.kind = TOC_EOF;
        la_.text = "EOF";
    }
}

// The line is a parameter because la_ has often moved past the bad value by the time it is
// checked. A message longer than the buffer is cut.
void TocFileParser::error(int line, const char* format, ...)
{
    error_ = true;
    ++errors_;
    char text[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logMessage(logERR, nullptr, "%s:%d: %s", path_.c_str(), line, text);
}

// Only reports: la_ stays where it is, and the caller must skip. After giving up it is silent,
// since the forced TOC_EOF would lead to false reports. One expected token is printed as "missing
// Integer", several as a list in braces.
void TocFileParser::syntaxError(const TokenSet& expected)
{
    error_ = true;
    ++errors_;
    if (gaveUp_)
        return;
    logMessage(logERR, nullptr, "%s:%d: syntax error at \"%s\" ", path_.c_str(), la_.line, la_.text.c_str());
    std::string line = "missing ";
    if (expected.count() == 1) {
        for (size_t t = 0; t < expected.size(); ++t)
            if (expected.test(t))
                line += std::string(tocTokenName(int(t))) + " ";
    } else {
        line += " {";
        for (size_t t = 0; t < expected.size(); ++t)
            if (expected.test(t))
                line += std::string(" ") + tocTokenName(int(t));
        line += " }";
    }
    diagPrintf("%s\n", line.c_str());
}

// Returns false only when the token is no integer, and then leaves *value untouched. A number
// above INT64_MAX is reported and read as 0 but returns true, because the syntax is right.
bool TocFileParser::integer(uint64_t* value, const TokenSet& follow)
{
    if (!at(TOC_INTEGER)) {
        syntaxError(tokens({ TOC_INTEGER }));
        skipTo(follow);
        return false;
    }
    uint64_t v = 0;
    bool overflow = false;
    for (char c : la_.text) {
        // Tested before the multiplication, so that v * 10 + 9 still fits 64 bits.
        if (v > (UINT64_MAX - 9) / 10) {
            overflow = true;
            break;
        }
        v = v * 10 + uint64_t(c - '0');
    }
    if (overflow || v > uint64_t(INT64_MAX)) {
        error(la_.line, "Integer out of range: %s", la_.text.c_str());
        v = 0;
    }
    *value = v;
    advance();
    return true;
}

// Reads minute:second:frame into blocks. A bare 0 is accepted as zero, while another number
// without a colon is a syntax error.
bool TocFileParser::msf(int32_t* blocks, const TokenSet& follow)
{
    *blocks = 0;
    const int line = la_.line;
    uint64_t minute = 0;
    if (!integer(&minute, follow))
        return false;
    if (minute == 0 && !at(TOC_COLON))
        return true;
    return msfRest(minute, line, blocks, follow);
}

// Continues a time whose minute has been read, because only the token after the first number shows
// samples() and dataLength() whether it is a time. For example, 02:30:15 gives (2 * 60 + 30) * 75
// + 15 = 11265 blocks.
bool TocFileParser::msfRest(uint64_t minute, int minuteLine, int32_t* blocks, const TokenSet& follow)
{
    *blocks = 0;
    uint64_t second = 0, frame = 0;
    if (!expect(TOC_COLON, follow))
        return false;
    const int secondLine = la_.line;
    if (!integer(&second, follow) || !expect(TOC_COLON, follow))
        return false;
    const int frameLine = la_.line;
    if (!integer(&frame, follow))
        return false;
    bool ok = true;
    // Ranges are checked after all fields are read, so each bad field gets its own report and
    // parsing resumes behind the time. A bad field leaves *blocks at 0 with a result of true.
    if (minute > uint64_t(kMaxMinute)) {
        error(minuteLine, "Illegal minute field: %llu", (unsigned long long)minute);
        ok = false;
    }
    if (second > 59) {
        error(secondLine, "Illegal second field: %llu\n", (unsigned long long)second);
        ok = false;
    }
    if (frame > 74) {
        error(frameLine, "Illegal fraction field: %llu\n", (unsigned long long)frame);
        ok = false;
    }
    if (ok)
        *blocks = int32_t((minute * 60 + second) * 75 + frame);
    return true;
}

// A bare number is a count of samples, while a time is converted from blocks: 0:2:0 is 150 blocks
// and gives 150 * kSamplesPerBlock.
bool TocFileParser::samples(uint64_t* value, const TokenSet& follow)
{
    *value = 0;
    const int line = la_.line;
    uint64_t first = 0;
    if (!integer(&first, follow))
        return false;
    if (!at(TOC_COLON)) {
        *value = first;
        return true;
    }
    int32_t blocks = 0;
    if (!msfRest(first, line, &blocks, follow))
        return false;
    *value = uint64_t(blocks) * MsfTime::kSamplesPerBlock;
    return true;
}

// Works like samples() but in bytes. The block size depends on mode and sub-channel type, so the
// caller must have settled both before.
bool TocFileParser::dataLength(
    TrackData::Mode mode, TrackData::SubChannelMode sub, uint64_t* bytes, const TokenSet& follow)
{
    *bytes = 0;
    const int line = la_.line;
    uint64_t first = 0;
    if (!integer(&first, follow))
        return false;
    if (!at(TOC_COLON)) {
        *bytes = first;
        return true;
    }
    int32_t blocks = 0;
    if (!msfRest(first, line, &blocks, follow))
        return false;
    *bytes = uint64_t(blocks) * uint64_t(TrackData::blockSize(mode, sub));
    return true;
}

// A quoted string. In file names a backslash that starts no escape is a Windows separator;
// an escaped one (\134) stays a backslash.
bool TocFileParser::string(
    std::string* out, bool allowEmpty, bool fileName, const TokenSet& follow, StringPieces* pieces)
{
    out->clear();
    if (!at(TOC_BEGIN_STRING)) {
        syntaxError(tokens({ TOC_BEGIN_STRING }));
        skipTo(follow);
        return false;
    }
    advance();
    bool any = false;
    while (in(kStringPieces)) {
        if (fileName && at(TOC_STRING) && la_.text == "\\")
            *out += '/';
        else
            *out += la_.text;
        if (pieces)
            pieces->emplace_back(at(TOC_STRING), la_.text);
        any = true;
        advance();
    }
    if (!any && !allowEmpty) {
        syntaxError(kStringPieces);
        skipTo(follow);
        return false;
    }
    // Inside a string the lexer yields only pieces, the end quote or TOC_EOF, so this is a string
    // cut off by the end of input or by giving up.
    if (!at(TOC_END_STRING)) {
        syntaxError(kStringPieces | tokens({ TOC_END_STRING }));
        skipTo(follow);
        return false;
    }
    advance();
    return true;
}

bool TocFileParser::cdTextString(std::string* out, int packType, int line, const TokenSet& follow)
{
    StringPieces pieces;
    if (!string(out, true, false, follow, &pieces))
        return false;
    // Escapes are bytes; typed text is UTF-8 when all of it is, else bytes as they stand.
    bool utf8 = true;
    for (const auto& [typed, text] : pieces)
        utf8 = utf8 && (!typed || isUtf8(text));
    if (!utf8)
        return true;
    const std::string written = *out;
    out->clear();
    std::string misfits;
    // Goes piece by piece so that escapes are left alone: a typed é, two bytes in UTF-8, and the
    // escape \351 both end as the byte 233.
    for (const auto& [typed, text] : pieces) {
        std::string latin1;
        if (typed)
            utf8ToLatin1(text, &latin1, &misfits);
        *out += typed ? latin1 : text;
    }
    // Misfits are a value error: the file is refused, but the string was read to its end, so the
    // result is still true.
    if (!misfits.empty())
        error(line, "%s \"%s\" %s.", CdTextItem::packTypeName(false, packType), written.c_str(),
            cdTextMisfitReason(misfits).c_str());
    return true;
}

bool TocFileParser::fileName(std::string* out, const TokenSet& follow)
{
    if (!string(out, false, true, follow))
        return false;
    *out = resolveTocName(*out, folder_);
    return true;
}

// CATALOG and the disc types may come in any order and repeatedly. The disc's CD_TEXT follows them
// at most once, and after it only TRACK is accepted. A file without a track is a syntax error.
std::unique_ptr<Toc> TocFileParser::parse()
{
    toc_ = std::make_unique<Toc>();
    const TokenSet headFollow = kDiscTypes | tokens({ TOC_CATALOG, TOC_CD_TEXT, TOC_TRACK });
    while (at(TOC_CATALOG) || in(kDiscTypes)) {
        if (at(TOC_CATALOG)) {
            const int line = la_.line;
            advance();
            std::string text;
            if (string(&text, false, false, headFollow) && toc_->setCatalog(text.c_str()) != 0)
                error(line, "Illegal catalog number: %s.", text.c_str());
            continue;
        }
        toc_->setDiscType(at(TOC_CD_DA) ? Toc::CD_DA
                : at(TOC_CD_ROM)        ? Toc::CD_ROM
                : at(TOC_CD_I)          ? Toc::CD_I
                                        : Toc::CD_ROM_XA);
        advance();
    }
    bool discText = false;
    if (at(TOC_CD_TEXT)) {
        cdTextBlock(nullptr, tokens({ TOC_TRACK }));
        discText = true;
    }
    if (!at(TOC_TRACK)) {
        syntaxError(discText ? tokens({ TOC_TRACK }) : headFollow);
        skipTo(tokens({ TOC_TRACK }));
    }
    for (;;) {
        while (at(TOC_TRACK))
            track();
        if (at(TOC_EOF))
            break;
        // track() has stopped at a token that cannot start another track, such as a FILE after an
        // INDEX. Everything up to the next TRACK is skipped.
        syntaxError(tokens({ TOC_TRACK, TOC_EOF }));
        advance();
        skipTo(tokens({ TOC_TRACK }));
    }
    // Illegal tokens are counted by the lexer and do not set error_, so both must be checked.
    if (error_ || lexer_.errorCount() > 0)
        return nullptr;
    return std::move(toc_);
}

// Takes the parts in a fixed order: flags, CD_TEXT, PREGAP, statements mixed with START and END,
// then INDEX. The Track is local and joins toc_ only at the end, so an early return drops it.
void TocFileParser::track()
{
    const TokenSet next = tokens({ TOC_TRACK });
    const int trackLine = la_.line;
    advance(); // TRACK
    if (!in(kTrackModes)) {
        syntaxError(kTrackModes);
        skipTo(next);
        return;
    }
    const TrackData::Mode mode = modeOf(la_.kind);
    advance();
    TrackData::SubChannelMode sub = TrackData::SUBCHAN_NONE;
    if (in(kSubChannels)) {
        sub = at(TOC_RW) ? TrackData::SUBCHAN_RW : TrackData::SUBCHAN_RW_RAW;
        advance();
    }
    Track track(mode, sub);

    // Contains the flags themselves, so that after a bad ISRC string parsing resumes at the next
    // flag.
    const TokenSet bodyFollow
        = kElements | tokens({ TOC_CD_TEXT, TOC_PREGAP, TOC_INDEX, TOC_TRACK }) | kFlags;
    // Set by NO and used up by the next COPY or PRE_EMPHASIS: in NO COPY PRE_EMPHASIS, copying is
    // denied and pre-emphasis is on.
    bool no = false;
    while (in(kFlags)) {
        switch (la_.kind) {
        case TOC_ISRC: {
            const int line = la_.line;
            advance();
            std::string code;
            if (string(&code, false, false, bodyFollow) && track.setIsrc(code.c_str()) != 0)
                error(line, "Illegal ISRC code: %s.", code.c_str());
            break;
        }
        case TOC_NO:
            no = true;
            advance();
            break;
        case TOC_COPY:
            track.setCopyPermitted(!no);
            no = false;
            advance();
            break;
        case TOC_PRE_EMPHASIS:
            track.setPreEmphasis(!no);
            no = false;
            advance();
            break;
        case TOC_TWO_CHANNEL:
            track.setFourChannelAudio(false);
            advance();
            break;
        default: // FOUR_CHANNEL_AUDIO
            track.setFourChannelAudio(true);
            advance();
            break;
        }
    }

    bool textSeen = false;
    if (at(TOC_CD_TEXT)) {
        cdTextBlock(&track, kElements | tokens({ TOC_PREGAP, TOC_INDEX, TOC_TRACK }));
        textSeen = true;
    }

    bool startDefined = false, endDefined = false;
    MsfTime start, end;
    int startLine = 0, endLine = 0;
    bool pregapSeen = false;
    if (at(TOC_PREGAP)) {
        const int line = la_.line;
        pregapSeen = true;
        advance();
        int32_t length = 0;
        if (msf(&length, kElements | tokens({ TOC_INDEX, TOC_TRACK }))) {
            if (length == 0) {
                error(line, "Length of pregap is zero.");
            } else {
                // A pregap is a piece of data at the head of the track: silence for audio, else
                // zero data in the track's mode. Its end becomes the track start, so a later START
                // is reported as a second definition. Widening length first keeps the product out
                // of 32-bit arithmetic.
                if (mode == TrackData::AUDIO)
                    track.appendPiece(TrackData(uint64_t(length) * MsfTime::kSamplesPerBlock));
                else
                    track.appendPiece(
                        TrackData(mode, sub, uint64_t(length) * uint64_t(TrackData::blockSize(mode, sub))));
                start = track.length();
                startDefined = true;
                startLine = line;
            }
        }
    }

    // A statement or mark must follow even after PREGAP. The report lists only what could still
    // come here: after CD_TEXT, for example, the flags are left out.
    if (!in(kElements)) {
        TokenSet expected = kElements;
        if (!pregapSeen)
            expected |= tokens({ TOC_PREGAP });
        if (!pregapSeen && !textSeen)
            expected |= tokens({ TOC_CD_TEXT }) | kFlags;
        syntaxError(expected);
        skipTo(kElements | tokens({ TOC_INDEX, TOC_TRACK }));
    }
    const TokenSet elementFollow = kElements | tokens({ TOC_INDEX, TOC_TRACK });
    while (in(kElements)) {
        if (at(TOC_START) || at(TOC_END)) {
            const bool isStart = at(TOC_START);
            const int line = la_.line;
            advance();
            // Without a time, the mark falls at the length collected so far, that is, between the
            // statements around it.
            int32_t blocks = track.length().blocks();
            if (at(TOC_INTEGER) && !msf(&blocks, elementFollow))
                continue;
            if (isStart) {
                if (startDefined) {
                    error(line, "Track start (end of pre-gap) already defined.");
                } else {
                    start = MsfTime(blocks);
                    startDefined = true;
                    startLine = line;
                }
            } else {
                if (endDefined) {
                    error(line, "Track end (start of post-gap) already defined.");
                } else {
                    end = MsfTime(blocks);
                    endDefined = true;
                    endLine = line;
                }
            }
            continue;
        }
        // The result is not needed: a failure has already set error_, and the keyword is consumed
        // in any case, so the loop moves on.
        statement(track);
    }

    // Applied only when all pieces are in, because START is checked against the end of the whole
    // track.
    if (startDefined && track.setStart(start) != 0)
        error(startLine, "START %s behind or at track end.", start.text().c_str());
    while (at(TOC_INDEX)) {
        const int line = la_.line;
        advance();
        int32_t offset = 0;
        if (!msf(&offset, tokens({ TOC_INDEX, TOC_TRACK })))
            continue;
        switch (track.appendIndexMark(MsfTime(offset))) {
        case 0:
            break;
        case 1:
            error(line, "More than 98 index increments.");
            break;
        case 2:
            error(line, "Index beyond track end.");
            break;
        case 3:
            error(line, "Index at start of track.\n");
            break;
        default:
            error(line, "Index must be behind the previous index.");
            break;
        }
    }
    // Comes after setStart and the INDEX marks. Going by the results handled here, setEnd checks
    // the end against the pre-gap, so the start must be in place, and it needs an index mark for
    // the post-gap.
    if (endDefined) {
        switch (track.setEnd(end)) {
        case 0:
            break;
        case 1:
            error(endLine, "END %s behind or at track end.", end.text().c_str());
            break;
        case 2:
            error(endLine, "END %s within pre-gap.", end.text().c_str());
            break;
        default:
            error(endLine, "END %s: Cannot create index mark for post-gap.", end.text().c_str());
            break;
        }
    }
    // Block addresses of the whole disc are 32-bit.
    if (int64_t(toc_->length().blocks()) + track.length().blocks() > INT32_MAX) {
        // The sum is made in 64 bits, as two 32-bit block counts could overflow. Returning here
        // keeps the disc length in range for the tracks still to come.
        error(trackLine, "Length of disc exceeds the range of block addresses.");
        return;
    }
    if (toc_->trackCount() >= Toc::kMaxTracks) {
        error(trackLine, "Too many tracks: a disc holds at most %d.", Toc::kMaxTracks);
        return;
    }
    toc_->appendTrack(&track);
}

// One data statement; the track's mode and sub-channel type are the defaults.
bool TocFileParser::statement(Track& track)
{
    const TokenSet follow = kElements | tokens({ TOC_INDEX, TOC_TRACK });
    const TocToken keyword = la_.kind;
    const int line = la_.line;
    const TrackData::Mode trackMode = track.mode();
    const TrackData::SubChannelMode trackSub = track.subChannelType();
    advance();

    std::unique_ptr<TrackData> piece;
    switch (keyword) {
    case TOC_AUDIOFILE:
    case TOC_FILE: {
        std::string name;
        if (!fileName(&name, follow))
            return false;
        // After the name come an optional SWAP, an optional number after #, a required start and
        // an optional length. FILE "a.wav" 0 1:0:0 starts at sample 0 and runs for 4500 blocks,
        // converted to samples.
        bool swap = false;
        if (at(TOC_SWAP)) {
            swap = true;
            advance();
        }
        uint64_t offset = 0, start = 0, length = 0;
        if (at(TOC_HASH)) {
            advance();
            if (!integer(&offset, follow))
                return false;
        }
        if (!samples(&start, follow))
            return false;
        if (at(TOC_INTEGER) && !samples(&length, follow))
            return false;
        // Checked once the whole statement is read, so la_ already stands behind it and no skip is
        // needed.
        if (trackMode != TrackData::AUDIO) {
            error(line, "FILE/AUDIOFILE statements are only allowed for audio tracks.");
            return false;
        }
        if (trackSub != TrackData::SUBCHAN_NONE) {
            error(line,
                "FILE/AUDIOFILE statements are only allowed for audio tracks without sub-channel mode.");
            return false;
        }
        piece = std::make_unique<TrackData>(name.c_str(), offset, start, length);
        piece->setSwapSamples(swap);
        break;
    }
    case TOC_DATAFILE: {
        std::string name;
        if (!fileName(&name, follow))
            return false;
        uint64_t offset = 0, length = 0;
        if (at(TOC_HASH)) {
            advance();
            if (!integer(&offset, follow))
                return false;
        }
        // A length left out stays 0 and is determined after the switch. FIFO, in contrast,
        // requires one.
        if (at(TOC_INTEGER) && !dataLength(trackMode, trackSub, &length, follow))
            return false;
        piece = std::make_unique<TrackData>(trackMode, trackSub, name.c_str(), offset, length);
        break;
    }
    case TOC_FIFO: {
        std::string name;
        uint64_t length = 0;
        if (!fileName(&name, follow) || !dataLength(trackMode, trackSub, &length, follow))
            return false;
        piece = std::make_unique<TrackData>(TrackData::fifo(trackMode, trackSub, name.c_str(), length));
        break;
    }
    case TOC_SILENCE: {
        uint64_t length = 0;
        if (!samples(&length, follow))
            return false;
        // Delays the return so that a zero length and a wrong kind of track are both reported.
        bool ok = true;
        if (length == 0) {
            error(line, "Length of silence is 0.");
            ok = false;
        }
        if (trackMode != TrackData::AUDIO) {
            error(line, "SILENCE statements are only allowed for audio tracks.");
            ok = false;
        } else if (trackSub != TrackData::SUBCHAN_NONE) {
            error(line, "SILENCE statements are only allowed for audio tracks without sub-channel mode.");
            ok = false;
        }
        if (!ok)
            return false;
        piece = std::make_unique<TrackData>(length);
        break;
    }
    default: { // ZERO
        TrackData::Mode mode = trackMode;
        TrackData::SubChannelMode sub = trackSub;
        // A mode or sub-channel type given here applies to this piece alone. Both must be read
        // before the length, which dataLength converts with their block size.
        if (in(kDataModes)) {
            mode = modeOf(la_.kind);
            advance();
        }
        if (in(kSubChannels)) {
            sub = at(TOC_RW) ? TrackData::SUBCHAN_RW : TrackData::SUBCHAN_RW_RAW;
            advance();
        }
        uint64_t length = 0;
        if (!dataLength(mode, sub, &length, follow))
            return false;
        if (length == 0) {
            error(line, "Length of zero data is 0.");
            return false;
        }
        piece = std::make_unique<TrackData>(mode, sub, length);
        break;
    }
    }

    // A length of 0 means it was left out or written as 0, and determineLength must find it.
    // SILENCE and ZERO do not arrive here with 0, having refused it above.
    if (piece->length() == 0 && piece->determineLength() != 0) {
        error(line, "Cannot determine length of track data specification.");
        return false;
    }
    // The second message is a hint: PREGAP has already put silence into an audio track, so a
    // DATAFILE after it can clash although no SILENCE was written.
    if (track.appendPiece(*piece) == 2) {
        error(line, "Mixing of FILE/AUDIOFILE/SILENCE and DATAFILE/ZERO statements not allowed.");
        error(line, "PREGAP acts as SILENCE in audio tracks.");
        return false;
    }
    return true;
}

// CD_TEXT { [LANGUAGE_MAP { ... }] LANGUAGE n { items } ... }; the map only for the disc.
void TocFileParser::cdTextBlock(Track* track, const TokenSet& follow)
{
    advance(); // CD_TEXT
    // Includes the outer follow set, so that recovery inside the block does not run past it into
    // the following tracks.
    const TokenSet inner = tokens({ TOC_LANGUAGE, TOC_RBRACE }) | follow;
    if (!expect(TOC_LBRACE, inner))
        return;
    // A null track means that the text belongs to the disc. In a track, LANGUAGE_MAP is left
    // unread and ends in the syntax error below.
    if (!track && at(TOC_LANGUAGE_MAP))
        languageMap(inner);
    while (at(TOC_LANGUAGE))
        languageBlock(track, inner);
    if (!at(TOC_RBRACE)) {
        syntaxError(tokens({ TOC_LANGUAGE, TOC_RBRACE }));
        skipTo(follow);
        return;
    }
    advance();
}

// Entries are pairs without commas, as in { 0 : EN 1 : 9 }, where EN is another way to write 9. At
// least one entry is required.
void TocFileParser::languageMap(const TokenSet& follow)
{
    advance(); // LANGUAGE_MAP
    const TokenSet entryFollow = tokens({ TOC_INTEGER, TOC_RBRACE }) | follow;
    if (!expect(TOC_LBRACE, entryFollow))
        return;
    bool any = false;
    while (at(TOC_INTEGER)) {
        any = true;
        const int line = la_.line;
        uint64_t number = 0, code = 0;
        // The result can be ignored, because the loop has just seen an integer and only a missing
        // one returns false.
        integer(&number, entryFollow);
        if (!expect(TOC_COLON, entryFollow))
            continue;
        if (at(TOC_LANG_EN)) {
            code = 9;
            advance();
        } else if (at(TOC_INTEGER)) {
            integer(&code, entryFollow);
        } else {
            syntaxError(tokens({ TOC_INTEGER, TOC_LANG_EN }));
            skipTo(entryFollow);
            continue;
        }
        if (number > 7)
            error(line, "Invalid language number, allowed range: [0..7].");
        else if (code > 255)
            error(line, "Invalid language code, allowed range: [0..255].");
        else
            toc_->setCdTextLanguage(int(number), int(code));
    }
    if (!any) {
        syntaxError(tokens({ TOC_INTEGER }));
        skipTo(entryFollow);
    }
    if (!at(TOC_RBRACE)) {
        syntaxError(tokens({ TOC_INTEGER, TOC_RBRACE }));
        skipTo(follow);
        return;
    }
    advance();
}

void TocFileParser::languageBlock(Track* track, const TokenSet& follow)
{
    const int line = la_.line;
    advance(); // LANGUAGE
    const TokenSet itemFollow = kPackTypes | tokens({ TOC_RBRACE }) | follow;
    uint64_t number = 0;
    if (!integer(&number, itemFollow))
        return;
    int block = int(number);
    if (number > 7) {
        error(line, "Invalid block number, allowed range: [0..7].");
        // Block 0 stands in so that the items are still parsed and their errors reported; the file
        // is already refused.
        block = 0;
    }
    if (!expect(TOC_LBRACE, itemFollow))
        return;
    while (in(kPackTypes))
        cdTextItem(track, block, itemFollow);
    if (!at(TOC_RBRACE)) {
        syntaxError(kPackTypes | tokens({ TOC_RBRACE }));
        skipTo(follow);
        return;
    }
    advance();
}

// Any pack type may be written as a string or as bytes in braces. The unique_ptr frees an item
// that is refused, and release() hands an accepted one to the track or, under number 0, to the
// disc.
void TocFileParser::cdTextItem(Track* track, int block, const TokenSet& follow)
{
    const int line = la_.line;
    const int packType = packTypeOf(la_.kind);
    advance();
    std::unique_ptr<CdTextItem> item;
    if (at(TOC_BEGIN_STRING)) {
        std::string text;
        if (!cdTextString(&text, packType, line, follow))
            return;
        item = std::make_unique<CdTextItem>(packType, block, text.c_str());
    } else if (at(TOC_LBRACE)) {
        std::vector<uint8_t> data;
        if (!binaryData(&data, follow))
            return;
        item = std::make_unique<CdTextItem>(packType, block, data.data(), int(data.size()));
    } else {
        syntaxError(tokens({ TOC_BEGIN_STRING, TOC_LBRACE }));
        skipTo(follow);
        return;
    }
    if (track) {
        // These types are accepted for the disc only. The range test relies on no type meant for
        // tracks lying between DISC_ID and TOC_INFO2.
        if ((packType >= CdTextItem::DISC_ID && packType <= CdTextItem::TOC_INFO2)
            || packType == CdTextItem::SIZE_INFO) {
            error(line, "Invalid CD-TEXT item for a track.");
            return;
        }
        track->addCdTextItem(item.release());
    } else {
        toc_->addCdTextItem(0, item.release());
    }
}

// Empty braces are valid. A comma without a number after it, as in { 1, }, is reported, but the
// skip stops at the brace and the result is true; error_ still refuses the file.
bool TocFileParser::binaryData(std::vector<uint8_t>* data, const TokenSet& follow)
{
    advance(); // {
    const TokenSet inner = tokens({ TOC_COMMA, TOC_RBRACE }) | follow;
    bool exceeded = false;
    if (at(TOC_INTEGER)) {
        for (;;) {
            const int line = la_.line;
            uint64_t value = 0;
            if (!integer(&value, inner))
                break;
            if (value > 255) {
                error(line, "Illegal binary data: %lld", (long long)value);
                value = 0;
            }
            if (data->size() >= kMaxBinaryData) {
                // Values past the limit are still read, to reach the closing brace, but they are
                // dropped and reported only once.
                if (!exceeded)
                    error(line, "Binary data exceeds maximum length (%d).", int(kMaxBinaryData));
                exceeded = true;
            } else {
                data->push_back(uint8_t(value));
            }
            if (!at(TOC_COMMA))
                break;
            advance();
        }
    }
    if (!at(TOC_RBRACE)) {
        syntaxError(data->empty() ? tokens({ TOC_INTEGER, TOC_RBRACE }) : tokens({ TOC_COMMA, TOC_RBRACE }));
        skipTo(follow);
        return false;
    }
    advance();
    return true;
}

Toc* parse(TocFileLexer& lexer, const char* path)
{
    captureOutput(1, nullptr);
    std::unique_ptr<Toc> toc;
    {
        // Built after the first captureOutput call, because the constructor already reads a token
        // and may report an error.
        TocFileParser parser(lexer, path);
        toc = parser.parse();
    }
    captureOutput(0, "tocParser");
    return toc.release();
}

} // namespace

// The lexer reads ahead in chunks, so the file position afterwards does not show where parsing
// stopped.
Toc* readTocFile(std::FILE* file, const char* path)
{
    TocFileLexer lexer(file, path);
    return parse(lexer, path);
}

// The text is needed only during the call. The path serves for messages and gives the folder with
// which file names are resolved.
Toc* parseTocText(const char* text, size_t length, const char* path)
{
    TocFileLexer lexer(text, length, path);
    return parse(lexer, path);
}
