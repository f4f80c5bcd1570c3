#pragma once
// CArchive with the class library's binary conventions: little-endian numbers, string
// length prefixes (byte, then 0xFF + word, then 0xFFFF + dword), counts (word, or
// 0xFFFF + dword), and object and class tags (null 0, new class 0xFFFF followed by
// schema, name length and name, class references 0x8000 | index, object references by
// index, 0x7FFF + dword for big indexes). Strings written as UTF-16 (0xFF, 0xFFFE, then a
// length in 16-bit units and the text) are read as UTF-8.
#include "platform/mfc/afxfile.h"

#include <map>
#include <vector>

class CDocument;

class CArchive
{
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return TRUE; }
    CFile* GetFile() const { return m_pFile; }
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void Flush() { }
    void Close();
    void Abort() { m_pFile = nullptr; }

    // Text lines: ReadString drops "\r\n"/"\n"; WriteString writes the text as it is.
    BOOL ReadString(CString& line);
    LPTSTR ReadString(LPTSTR buffer, UINT max);
    void WriteString(LPCTSTR text);

    // Objects and classes.
    CObject* ReadObject(const CRuntimeClass* requested);
    // Reads an object that must be new in this archive: a null tag or a reference to an
    // object read before is refused (badIndex), as is a class not derived from `requested`.
    CObject* ReadNewObject(const CRuntimeClass* requested);
    void WriteObject(const CObject* object);
    CRuntimeClass* ReadClass(
        const CRuntimeClass* requested = nullptr, UINT* schema = nullptr, DWORD* objTag = nullptr);
    void WriteClass(const CRuntimeClass* cls);
    void SerializeClass(const CRuntimeClass* cls);
    void MapObject(const CObject* object);

    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR count);

    CArchive& operator<<(BYTE v) { return put(&v, 1); }
    CArchive& operator<<(char v) { return put(&v, 1); }
    CArchive& operator<<(bool v) { return *this << (BYTE)v; }
    CArchive& operator<<(WORD v) { return putLE((uint64_t)v, 2); }
    CArchive& operator<<(SHORT v) { return putLE((uint64_t)(uint16_t)v, 2); }
    CArchive& operator<<(DWORD v) { return putLE((uint64_t)v, 4); }
    CArchive& operator<<(LONG v) { return putLE((uint64_t)(uint32_t)v, 4); }
    CArchive& operator<<(ULONGLONG v) { return putLE(v, 8); }
    CArchive& operator<<(LONGLONG v) { return putLE((uint64_t)v, 8); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* object)
    {
        WriteObject(object);
        return *this;
    }

    CArchive& operator>>(BYTE& v) { return get(&v, 1); }
    CArchive& operator>>(char& v) { return get(&v, 1); }
    CArchive& operator>>(bool& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(SHORT& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CObject*& object)
    {
        object = ReadObject(nullptr);
        return *this;
    }

    CDocument* m_pDocument = nullptr;
    UINT m_nMode;

private:
    CArchive& put(const void* p, UINT n)
    {
        Write(p, n);
        return *this;
    }
    CArchive& get(void* p, UINT n);
    CArchive& putLE(uint64_t v, int bytes);
    uint64_t getLE(int bytes);
    void checkCount();
    DWORD readStringLength(bool* wideMarker);
    void checkAvailable(ULONGLONG bytes);
    CObject* readObjectOfClass(CRuntimeClass* cls, UINT schema);

    CFile* m_pFile;
    UINT m_nObjectSchema = (UINT)-1;
    DWORD m_nMapCount = 1;
    std::map<const void*, DWORD> storeMap_; // objects and classes written so far
    std::vector<void*> loadArray_; // index -> object or class read so far
    std::vector<bool> loadIsClass_;
    std::map<DWORD, UINT> loadSchemas_;
    std::string lineBuffer_;
};

// int and UINT are LONG and DWORD here: stored as 32-bit values, as on the original platform.
// Points, sizes and rectangles as their LONG fields.
inline CArchive& operator<<(CArchive& ar, const POINT& p)
{
    return ar << p.x << p.y;
}
inline CArchive& operator>>(CArchive& ar, POINT& p)
{
    return ar >> p.x >> p.y;
}
inline CArchive& operator<<(CArchive& ar, const SIZE& s)
{
    return ar << s.cx << s.cy;
}
inline CArchive& operator>>(CArchive& ar, SIZE& s)
{
    return ar >> s.cx >> s.cy;
}
inline CArchive& operator<<(CArchive& ar, const RECT& r)
{
    return ar << r.left << r.top << r.right << r.bottom;
}
inline CArchive& operator>>(CArchive& ar, RECT& r)
{
    return ar >> r.left >> r.top >> r.right >> r.bottom;
}
