/*
 * Wraps a std::string in the class library's CString interface, counting bytes rather than
 * characters. The conversion to LPCTSTR lets a CString go where a C string is expected. Formatting
 * runs from the Format templates through formatArg, which turns each argument into something a C
 * variadic function can take, to the private FormatImpl. Direct writing starts with GetBuffer and
 * must be closed with ReleaseBuffer before the string is used again, because that call settles the
 * length.
 */
#pragma once
// CString: the class library's byte string (texts are UTF-8 bytes here).
#include "platform/win/wintypes.h"

#include <cstdarg>
#include <string>
#include <type_traits>

class CString;

namespace mfc_internal
{
// Format arguments: a CString passes its characters, everything else as it is.
inline const char* formatArg(const CString& s);
template <typename T> inline T formatArg(T v)
{
    // FormatImpl takes C variadic arguments, which cannot portably carry class objects such as
    // std::string; this turns the mistake into a compile error. String literals arrive here as
    // plain pointers and pass.
    static_assert(std::is_trivially_copyable_v<T>, "only plain values can be formatted");
    return v;
}
// Resource-id form of a text pointer (MAKEINTRESOURCE): the string table entry, or null.
const char* stringResource(UINT id);
} // namespace mfc_internal

class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // A pointer whose high bits are zero is a string-table id (MAKEINTRESOURCE).
    CString(LPCTSTR s);
    // The text need not end in NUL, so this can copy a piece out of a longer string.
    CString(LPCTSTR s, int length);
    CString(char ch, int repeat = 1);
    CString(const unsigned char* s)
        : CString(reinterpret_cast<const char*>(s))
    {
    }
    CString(const std::string& s)
        : s_(s)
    {
    }

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCTSTR s);
    CString& operator=(char ch);
    CString& operator=(const std::string& s)
    {
        s_ = s;
        return *this;
    }

    // The pointer goes into this object's own buffer: it is valid until the string is changed or
    // destroyed, and an empty string gives "" rather than null.
    operator LPCTSTR() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    // Length in bytes: a letter stored as two UTF-8 bytes counts as 2, and the indexes of GetAt
    // and SetAt count the same way.
    int GetLength() const { return (int)s_.size(); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // at() checks the index: the length itself, or a negative value turned into a huge size_t,
    // throws std::out_of_range.
    char GetAt(int i) const { return s_.at((size_t)i); }
    void SetAt(int i, char ch) { s_.at((size_t)i) = ch; }
    char operator[](int i) const { return GetAt(i); }

    CString& operator+=(const CString& s)
    {
        s_ += s.s_;
        return *this;
    }
    CString& operator+=(LPCTSTR s)
    {
        if (s)
            s_ += s;
        return *this;
    }
    CString& operator+=(char ch)
    {
        s_ += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, LPCTSTR b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(LPCTSTR a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    int Compare(LPCTSTR s) const;
    int CompareNoCase(LPCTSTR s) const;
    int Collate(LPCTSTR s) const { return Compare(s); }
    int CollateNoCase(LPCTSTR s) const { return CompareNoCase(s); }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCTSTR set) const;
    CString SpanExcluding(LPCTSTR set) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(LPCTSTR set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(LPCTSTR set);
    CString& Trim()
    {
        TrimRight();
        return TrimLeft();
    }
    CString& Trim(char ch)
    {
        TrimRight(ch);
        return TrimLeft(ch);
    }
    CString& Trim(LPCTSTR set)
    {
        TrimRight(set);
        return TrimLeft(set);
    }

    int Replace(char from, char to);
    int Replace(LPCTSTR from, LPCTSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCTSTR s);
    int Delete(int index, int count = 1);

    int Find(char ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR set) const;
    CString Tokenize(LPCTSTR delimiters, int& start) const;

    // printf-style formatting. CString arguments may be passed as they are.
    template <typename... Args> void Format(LPCTSTR format, const Args&... args)
    {
        FormatImpl(format, mfc_internal::formatArg(args)...);
    }
    // The format text comes from the string table, where the compiler cannot check it, so the
    // entry's placeholders must be kept in step with args.
    template <typename... Args> void Format(UINT formatId, const Args&... args)
    {
        CString f;
        f.LoadString(formatId);
        FormatImpl(f, mfc_internal::formatArg(args)...);
    }
    template <typename... Args> void AppendFormat(LPCTSTR format, const Args&... args)
    {
        // Formatting into a temporary leaves this string intact until the end, so it may be its
        // own argument: with s holding "ab", s.AppendFormat("%s", s) gives "abab".
        CString t;
        t.FormatImpl(format, mfc_internal::formatArg(args)...);
        s_ += t.s_;
    }
    void FormatV(LPCTSTR format, va_list args);

    BOOL LoadString(UINT id);

    // Buffer access as the class library gives it: GetBuffer(n) returns room for n
    // characters plus the terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPTSTR GetBuffer(int minLength);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    // Asks for room for the present length only, so writes through it must not go past that.
    LPTSTR LockBuffer() { return GetBuffer(GetLength()); }
    void UnlockBuffer() { }
    void FreeExtra() { s_.shrink_to_fit(); }
    void Preallocate(int n) { s_.reserve((size_t)n); }

private:
    void FormatImpl(LPCTSTR format, ...);
    std::string s_;
};

// Compares full lengths, so text after an embedded NUL counts.
inline bool operator==(const CString& a, const CString& b)
{
    return a.str() == b.str();
}
inline bool operator==(const CString& a, LPCTSTR b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(LPCTSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
inline bool operator!=(const CString& a, LPCTSTR b)
{
    return !(a == b);
}
inline bool operator!=(LPCTSTR a, const CString& b)
{
    return !(a == b);
}
// Orders by unsigned byte value: "Z" (0x5A) comes before "a" (0x61), and non-ASCII UTF-8 bytes
// come after ASCII.
inline bool operator<(const CString& a, const CString& b)
{
    return a.str() < b.str();
}
inline bool operator<(const CString& a, LPCTSTR b)
{
    return a.Compare(b) < 0;
}
inline bool operator>(const CString& a, const CString& b)
{
    return a.str() > b.str();
}
inline bool operator>(const CString& a, LPCTSTR b)
{
    return a.Compare(b) > 0;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return !(a > b);
}
inline bool operator>=(const CString& a, const CString& b)
{
    return !(a < b);
}

// Defined down here because the conversion to a pointer needs the complete class. The pointer
// belongs to the caller's CString, which lives through the Format call.
inline const char* mfc_internal::formatArg(const CString& s)
{
    return s;
}

// Fills buf (size bytes) with a string-table entry; returns its length (0 when absent).
int LoadString(HINSTANCE instance, UINT id, LPTSTR buf, int size);
// Case-insensitive byte comparison of the class library (_stricmp / lstrcmpi).
int lstrcmpi(LPCTSTR a, LPCTSTR b);
int lstrcmp(LPCTSTR a, LPCTSTR b);
int lstrlen(LPCTSTR s);
