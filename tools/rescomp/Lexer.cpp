// Tokens of the preprocessed lines, and the wrapping arithmetic of resource numbers.
#include "tools/rescomp/Rescomp_p.h"

#include <cctype>
#include <cstdio>

namespace rescomp::detail
{

// Returns the decoded text and leaves i just past the closing quote, where the caller reads on.
// `where` is put in front of error messages.
std::string decodeString(const std::string& s, size_t& i, const std::string& where)
{
    // s[i] is the opening quote
    std::string r;
    ++i;
    for (;;) {
        if (i >= s.size())
            throw Error(where + "unterminated string");
        char c = s[i++];
        if (c == '"') {
            // A doubled quote stands for one quote inside the string: "a""b" gives a"b.
            if (i < s.size() && s[i] == '"') {
                r += '"';
                ++i;
                continue;
            }
            return r;
        }
        if (c != '\\') {
            r += c;
            continue;
        }
        if (i >= s.size())
            throw Error(where + "bad escape");
        char e = s[i++];
        switch (e) {
        case 'n':
            r += '\n';
            break;
        case 't':
            r += '\t';
            break;
        case 'r':
            r += '\r';
            break;
        case 'a':
            r += '\b';
            break;
        case '\\':
            r += '\\';
            break;
        case '"':
            r += '"';
            break;
        case 'x':
        case 'X': {
            int v = 0, n = 0;
            // Takes two hex digits at most, so \x41B gives the character 65 followed by a plain B.
            // With no digit at all the result is a zero character.
            while (i < s.size() && n < 2 && isxdigit((unsigned char)s[i])) {
                v = v * 16 + (isdigit((unsigned char)s[i]) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
                ++i;
                ++n;
            }
            r += (char)v;
            break;
        }
        default:
            // Takes up to three octal digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65.
            if (e >= '0' && e <= '7') {
                int v = e - '0', n = 1;
                while (i < s.size() && n < 3 && s[i] >= '0' && s[i] <= '7') {
                    v = v * 8 + (s[i] - '0');
                    ++i;
                    ++n;
                }
                r += (char)v;
            } else {
                // An unknown escape keeps its backslash, so \d stays as two characters.
                r += '\\';
                r += e;
            }
        }
    }
}

// Signed overflow is undefined in C++, so the sum is made in unsigned numbers, which wrap.
int64_t wrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t wrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
int64_t wrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
// Dividing by zero gives 0. Division by -1 is done as a wrapping negation, because the smallest
// int64_t has no positive counterpart and a plain division would overflow.
int64_t wrapDiv(int64_t a, int64_t b)
{
    return b == 0 ? 0 : b == -1 ? wrapSub(0, a) : a / b;
}
// The remainder by -1 is 0 anyway, and computing it for the smallest int64_t would overflow.
int64_t wrapMod(int64_t a, int64_t b)
{
    return b == 0 || b == -1 ? 0 : a % b;
}

std::vector<Token> tokenize(const std::vector<Line>& lines)
{
    std::vector<Token> out;
    for (const Line& l : lines) {
        const std::string& s = l.text;
        // Line 0: an expression whose `file` already says where it stands.
        std::string where = l.line > 0 ? l.file + ":" + std::to_string(l.line) + ": " : l.file;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (isspace((unsigned char)c)) {
                ++i;
                continue;
            }
            Token t;
            t.file = l.file;
            t.line = l.line;
            // The L prefix is dropped and i moved on to the quote, where decodeString expects it.
            // An L without a quote after it starts a name.
            if ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"') {
                ++i;
                c = '"';
            }
            if (c == '"') {
                t.kind = Tok::String;
                t.text = decodeString(s, i, where);
            } else if (isdigit((unsigned char)c)) {
                size_t start = i;
                int64_t v = 0;
                if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                    i += 2;
                    while (i < s.size() && isxdigit((unsigned char)s[i]) && v <= kLargestNumber) {
                        v = v * 16 + (isdigit((unsigned char)s[i]) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
                        ++i;
                    }
                } else {
                    // A leading zero does not mean octal here: 010 reads as 10.
                    while (i < s.size() && isdigit((unsigned char)s[i])) {
                        v = v * 10 + (s[i++] - '0');
                        if (v > kLargestNumber)
                            break;
                    }
                }
                if (v > kLargestNumber) {
                    // Skips the rest of the number so that the message shows it whole.
                    while (i < s.size() && isalnum((unsigned char)s[i]))
                        ++i;
                    throw Error(where + "number out of range: " + s.substr(start, i - start));
                }
                // Suffixes are left out of the value but stay in the text: 10L has number 10 and
                // text "10L".
                while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u'))
                    ++i;
                t.kind = Tok::Number;
                t.number = v;
                t.text = s.substr(start, i - start);
            } else if (isalpha((unsigned char)c) || c == '_' || c == '.' || c == '$') {
                size_t start = i;
                // Path characters belong to a name, so an unquoted C:\res\a.ico is one token.
                while (i < s.size()
                    && (isalnum((unsigned char)s[i]) || s[i] == '_' || s[i] == '.' || s[i] == '$'
                        || s[i] == '\\' || s[i] == '/' || s[i] == ':'))
                    ++i;
                t.kind = Tok::Name;
                t.text = s.substr(start, i - start);
            } else {
                // Each other character is a token of its own: -5 becomes a "-" and the number 5,
                // and << becomes two tokens.
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++i;
            }
            out.push_back(t);
        }
    }
    // The end token is added even when there are no lines, so the result is never empty. It
    // carries the last line's position for messages about input that stops too early.
    Token end;
    end.kind = Tok::End;
    if (!lines.empty()) {
        end.file = lines.back().file;
        end.line = lines.back().line;
    }
    out.push_back(end);
    return out;
}

} // namespace rescomp::detail
