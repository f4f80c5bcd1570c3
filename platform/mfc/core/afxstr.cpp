/*
 * Implements the string class as a thin layer over std::string, together with a few Windows string
 * functions. Positions and counts arrive as int and are clamped or rejected before they reach
 * std::string, which would throw on a start beyond its size. A pointer argument may be null, or in
 * construction and assignment a resource number in disguise, which loads the text from the string
 * table. Direct buffer access is a pair of calls: one exposes the characters for writing, the
 * other sets the length afterwards.
 */
#include "platform/mfc/afxstr.h"

#include "platform/mfc/ResourceTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{

// A pointer whose value fits in 16 bits is a resource number, as MAKEINTRESOURCE produces: 101
// passed as a pointer loads string 101. Null is excluded and means no string.
bool isResourceId(LPCTSTR s)
{
    return s && (reinterpret_cast<uintptr_t>(s) >> 16) == 0;
}

// Maps any int into 0..size: with size 4, -3 gives 0 and 10 gives 4.
size_t clampIndex(int i, size_t size)
{
    if (i < 0)
        return 0;
    return std::min((size_t)i, size);
}

} // namespace

const char* mfc_internal::stringResource(UINT id)
{
    return mfc_res::findString(id);
}

CString::CString(LPCTSTR s)
{
    // Tested before the pointer is used as text, because reading through a resource number would
    // crash. An unknown number leaves the string empty.
    if (isResourceId(s)) {
        LoadString((UINT) reinterpret_cast<uintptr_t>(s));
    } else if (s) {
        s_ = s;
    }
}

// Copies exactly length bytes without stopping at a terminator, so s must have that many readable
// bytes.
CString::CString(LPCTSTR s, int length)
{
    if (s && length > 0)
        s_.assign(s, (size_t)length);
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        s_.assign((size_t)repeat, ch);
}

CString& CString::operator=(LPCTSTR s)
{
    if (isResourceId(s)) {
        LoadString((UINT) reinterpret_cast<uintptr_t>(s));
    } else if (s) {
        s_ = s;
    } else {
        s_.clear();
    }
    return *this;
}

CString& CString::operator=(char ch)
{
    s_.assign(1, ch);
    return *this;
}

int CString::Compare(LPCTSTR s) const
{
    // Null compares as an empty string. Comparison ends at the first zero byte, even if the string
    // holds more after it.
    return strcmp(s_.c_str(), s ? s : "");
}

int CString::CompareNoCase(LPCTSTR s) const
{
    return lstrcmpi(s_.c_str(), s ? s : "");
}

CString CString::Mid(int first) const
{
    // On "hello", Mid(2) asks for 5 - 2 = 3 characters and gives "llo". A start past the end makes
    // the count negative, which the other overload turns into 0.
    return Mid(first, GetLength() - std::max(first, 0));
}

// A negative start moves to 0 without shortening count, so Mid(-2, 3) of "hello" is "hel". substr
// cuts a count that runs past the end.
CString CString::Mid(int first, int count) const
{
    size_t f = clampIndex(first, s_.size());
    if (count < 0)
        count = 0;
    return CString(s_.substr(f, (size_t)count));
}

CString CString::Left(int count) const
{
    return CString(s_.substr(0, clampIndex(count, s_.size())));
}

CString CString::Right(int count) const
{
    size_t n = clampIndex(count, s_.size());
    return CString(s_.substr(s_.size() - n));
}

CString CString::SpanIncluding(LPCTSTR set) const
{
    // Length of the leading run made only of characters from set; a null set gives an empty
    // result.
    size_t n = strspn(s_.c_str(), set ? set : "");
    return Left((int)n);
}

CString CString::SpanExcluding(LPCTSTR set) const
{
    // Everything before the first character found in set: "key=value" with "=" gives "key". A null
    // set returns the whole string.
    size_t n = strcspn(s_.c_str(), set ? set : "");
    return Left((int)n);
}

CString& CString::MakeUpper()
{
    // The unsigned cast is needed because toupper is undefined for negative values, which plain
    // char can hold for bytes above 127.
    for (auto& c : s_)
        c = (char)toupper((unsigned char)c);
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : s_)
        c = (char)tolower((unsigned char)c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::TrimLeft()
{
    // Counts first and erases once, so the remaining text is moved only a single time.
    size_t i = 0;
    while (i < s_.size() && isspace((unsigned char)s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    size_t i = 0;
    while (i < s_.size() && s_[i] == ch)
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(LPCTSTR set)
{
    if (!set)
        return TrimLeft();
    size_t i = 0;
    // strchr also finds the terminator of set, so without the last test a zero byte in the string
    // would be trimmed as well.
    while (i < s_.size() && strchr(set, s_[i]) && s_[i])
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!s_.empty() && isspace((unsigned char)s_.back()))
        s_.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!s_.empty() && s_.back() == ch)
        s_.pop_back();
    return *this;
}

CString& CString::TrimRight(LPCTSTR set)
{
    if (!set)
        return TrimRight();
    while (!s_.empty() && s_.back() && strchr(set, s_.back()))
        s_.pop_back();
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (auto& c : s_) {
        if (c == from) {
            c = to;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCTSTR from, LPCTSTR to)
{
    // An empty search text would match at every position and never finish.
    if (!from || !*from)
        return 0;
    // Copied because either argument may point into this string, which changes during the loop.
    std::string f = from, t = to ? to : "";
    int n = 0;
    size_t pos = 0;
    while ((pos = s_.find(f, pos)) != std::string::npos) {
        s_.replace(pos, f.size(), t);
        // Skips the inserted text so it is not searched again: replacing "a" by "aa" in "aba"
        // gives "aabaa" and a count of 2.
        pos += t.size();
        ++n;
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return (int)(before - s_.size());
}

// An index past the end appends and a negative one inserts at the front. The result is the new
// length.
int CString::Insert(int index, char ch)
{
    s_.insert(clampIndex(index, s_.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCTSTR s)
{
    if (s)
        s_.insert(clampIndex(index, s_.size()), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    size_t i = clampIndex(index, s_.size());
    // erase stops at the end of the string, so a count that is too large removes just the rest.
    if (count > 0)
        s_.erase(i, (size_t)count);
    return GetLength();
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || (size_t)start >= s_.size())
        return -1;
    size_t p = s_.find(ch, (size_t)start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(LPCTSTR sub, int start) const
{
    // Unlike the single-character search, start may equal the length, where an empty sub still
    // matches.
    if (!sub || start < 0 || (size_t)start > s_.size())
        return -1;
    size_t p = s_.find(sub, (size_t)start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const
{
    size_t p = s_.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::FindOneOf(LPCTSTR set) const
{
    if (!set)
        return -1;
    size_t p = s_.find_first_of(set);
    return p == std::string::npos ? -1 : (int)p;
}

// Call repeatedly with start first set to 0, until start becomes -1. Runs of delimiters are
// skipped, so no empty token appears in between. On "a,b" with ",", start goes from 0 to 2 with
// "a", to 4 with "b", then to -1 with an empty string.
CString CString::Tokenize(LPCTSTR delimiters, int& start) const
{
    std::string d = delimiters ? delimiters : "";
    if (start < 0 || (size_t)start > s_.size()) {
        start = -1;
        return CString();
    }
    size_t b = s_.find_first_not_of(d, (size_t)start);
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t e = s_.find_first_of(d, b);
    if (e == std::string::npos)
        e = s_.size();
    // After the last token start is one past the length, which the range test at the top
    // recognises as finished.
    start = (int)std::min(e + 1, s_.size() + 1);
    return CString(s_.substr(b, e - b));
}

void CString::FormatV(LPCTSTR format, va_list args)
{
    if (!format) {
        s_.clear();
        return;
    }
    va_list copy;
    // The measuring pass consumes its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    // Formatted into a separate string because an argument may point at this string's own text.
    // The extra byte holds the terminator: 42 with "%d" needs 3 bytes and is then resized to 2.
    std::string out((size_t)n + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize((size_t)n);
    s_ = std::move(out);
}

void CString::FormatImpl(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// A missing resource clears the old text as well as returning FALSE.
BOOL CString::LoadString(UINT id)
{
    const char* s = mfc_res::findString(id);
    if (!s) {
        s_.clear();
        return FALSE;
    }
    s_ = s;
    return TRUE;
}

LPTSTR CString::GetBuffer(int minLength)
{
    // Grows but never shrinks, keeping the existing text. The length now includes the padding
    // until ReleaseBuffer cuts it: after GetBuffer(260) and writing "hello", ReleaseBuffer(-1)
    // brings it back to 5. The pointer is valid only until the string next changes.
    if (minLength > GetLength())
        s_.resize((size_t)minLength, '\0');
    // std::string keeps a terminator after size(), so size()+1 bytes are writable.
    return s_.data();
}

LPTSTR CString::GetBufferSetLength(int length)
{
    s_.resize((size_t)std::max(length, 0), '\0');
    return s_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means up to the first zero byte; strnlen keeps the search inside the
    // string. A given length can only shorten the text.
    if (newLength < 0)
        newLength = (int)strnlen(s_.c_str(), s_.size());
    s_.resize(std::min((size_t)newLength, s_.size()));
}

int LoadString(HINSTANCE, UINT id, LPTSTR buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    const char* s = mfc_res::findString(id);
    if (!s) {
        buf[0] = '\0';
        return 0;
    }
    // Truncates to fit: "Hello" with size 4 stores "Hel" and returns 3, not counting the
    // terminator.
    size_t n = std::min(strlen(s), (size_t)size - 1);
    memcpy(buf, s, n);
    buf[n] = '\0';
    return (int)n;
}

int lstrcmpi(LPCTSTR a, LPCTSTR b)
{
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
        // Stops at the first difference or when both strings end together. A shorter string sorts
        // first, because its terminator is lower than any other byte.
        if (ca != cb || !ca)
            return ca < cb ? -1 : ca > cb ? 1 : 0;
    }
}

int lstrcmp(LPCTSTR a, LPCTSTR b)
{
    int r = strcmp(a ? a : "", b ? b : "");
    // strcmp promises only the sign, so the result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrlen(LPCTSTR s)
{
    return s ? (int)strlen(s) : 0;
}
