#pragma once
// Tokens of the toc-file format. Keywords are upper case only; strings are split into
// pieces (text runs, escaped quotes, octal escapes) between BeginString and EndString.
#include <cstddef>
#include <cstdio>
#include <string>

// Token numbers; tocTokenName gives the names syntax errors print.
enum TocToken {
    TOC_INVALID = 0,
    TOC_EOF,
    TOC_WHITESPACE,
    TOC_COMMENT,
    TOC_NEWLINE,
    TOC_BEGIN_STRING,
    TOC_INTEGER,
    TOC_TRACK,
    TOC_AUDIO,
    TOC_MODE0,
    TOC_MODE1,
    TOC_MODE1_RAW,
    TOC_MODE2,
    TOC_MODE2_RAW,
    TOC_MODE2_FORM1,
    TOC_MODE2_FORM2,
    TOC_MODE2_FORM_MIX,
    TOC_RW,
    TOC_RW_RAW,
    TOC_INDEX,
    TOC_CATALOG,
    TOC_ISRC,
    TOC_NO,
    TOC_COPY,
    TOC_PRE_EMPHASIS,
    TOC_TWO_CHANNEL,
    TOC_FOUR_CHANNEL,
    TOC_AUDIO_FILE_CLASS, // AUDIOFILE or FILE
    TOC_AUDIOFILE,
    TOC_FILE,
    TOC_DATAFILE,
    TOC_FIFO,
    TOC_SILENCE,
    TOC_ZERO,
    TOC_PREGAP,
    TOC_START,
    TOC_END,
    TOC_CD_DA,
    TOC_CD_ROM,
    TOC_CD_ROM_XA,
    TOC_CD_I,
    TOC_SWAP,
    TOC_CD_TEXT,
    TOC_LANGUAGE,
    TOC_LANGUAGE_MAP,
    TOC_TITLE,
    TOC_PERFORMER,
    TOC_SONGWRITER,
    TOC_COMPOSER,
    TOC_ARRANGER,
    TOC_MESSAGE,
    TOC_DISC_ID,
    TOC_GENRE,
    TOC_TOC_INFO1,
    TOC_TOC_INFO2,
    TOC_RESERVED1,
    TOC_RESERVED2,
    TOC_RESERVED3,
    TOC_RESERVED4,
    TOC_UPC_EAN,
    TOC_SIZE_INFO,
    TOC_LANG_EN,
    TOC_END_STRING,
    TOC_STRING_QUOTE,
    TOC_STRING_OCTAL,
    TOC_STRING,
    TOC_HASH,
    TOC_COLON,
    TOC_LBRACE,
    TOC_COMMA,
    TOC_RBRACE,
    TOC_TOKEN_COUNT
};

const char* tocTokenName(int token);

struct TocFileToken {
    TocToken kind = TOC_EOF;
    std::string text; // as written; the byte itself for StringOctal, a quote for StringQuote
    int line = 1;
};

class TocFileLexer
{
public:
    // After this many illegal tokens the input is taken to end: it is no toc file.
    static constexpr int kMaxErrors = 100;

    // Reads an open file in chunks; the caller keeps and closes it. A UTF-8 byte-order mark
    // at the start is skipped.
    TocFileLexer(std::FILE* file, const char* path);
    // Reads text in memory, which must outlive the lexer.
    TocFileLexer(const char* text, size_t length, const char* path);
    TocFileLexer(const TocFileLexer&) = delete;
    TocFileLexer& operator=(const TocFileLexer&) = delete;

    // The next token; illegal input is reported and skipped. TOC_EOF at the end, for ever.
    TocFileToken next();
    // Number of illegal tokens reported so far.
    int errorCount() const { return errors_; }

private:
    static constexpr size_t kChunk = 2000;

    // Makes at least n characters available from the current position when the input has
    // them; returns how many are.
    size_t available(size_t n);
    char peek(size_t k = 0) { return available(k + 1) > k ? buffer_[pos_ + k] : '\0'; }
    bool atEnd() { return available(1) == 0; }
    void illegal(const std::string& text);
    // Editors may start a UTF-8 file with a byte-order mark; it is no part of the text.
    void skipByteOrderMark();
    TocFileToken make(TocToken kind, std::string text, int line) const;
    TocFileToken nextInStart();
    TocFileToken nextInString();
    // Length of the longest keyword at the current position, 0 when none; sets *token.
    size_t keywordAt(TocToken* token);

    std::FILE* file_ = nullptr;
    std::string buffer_;
    size_t pos_ = 0;
    bool inString_ = false;
    int line_ = 1;
    int errors_ = 0;
    std::string path_;
};
