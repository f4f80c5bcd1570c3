/*
 * Stores and loads numbers, strings and graphs of CObject as little-endian bytes over a CFile.
 * Numbers pass through putLE to Write, or from Read through get and getLE. Classes and objects
 * share one index sequence, kept in storeMap_ when storing and loadArray_ when loading, so a
 * repeated one is written as its index. Loading must make the same calls in the same order as
 * storing, or the indexes and values no longer line up.
 */
#include "platform/mfc/afxarch.h"

#include <cstring>
#include <string>

namespace
{
// Tags that open an object or class record: 0 is the null object, 0xFFFF announces a new class,
// the top bit marks a reference to a known class, and 0x7FFF says that a 32-bit tag follows.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
// Keeps indexes clear of the top bit, which marks classes in a 32-bit tag.
const DWORD nMaxMapCount = 0x3FFFFFFE;

// Strings stored as UTF-16 come back as the UTF-8 the program's strings hold; an unpaired
// surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        // A high surrogate followed by a low one forms one character, and ++i consumes the second
        // unit. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

CArchive::CArchive(CFile* file, UINT mode, int, void*)
    : m_nMode(mode)
    , m_pFile(file)
{
    // loadArray_ and loadIsClass_ grow together, so one index serves both.
    loadArray_.push_back(nullptr); // index 0 is the null object
    loadIsClass_.push_back(false);
}

CArchive::~CArchive() = default;

// Lets go of the file without closing it. Write passes its bytes straight to the file, so there is
// nothing to flush here.
void CArchive::Close()
{
    m_pFile = nullptr;
}

UINT CArchive::GetObjectSchema()
{
    UINT s = m_nObjectSchema;
    m_nObjectSchema = (UINT)-1; // can be asked once per object
    return s;
}

// Serves bytes left in lineBuffer_ first and the rest from the file: with 3 buffered and 10
// wanted, 7 come from the file. It may return fewer than asked; get is the form that insists on
// the full count.
UINT CArchive::Read(void* buffer, UINT count)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    if (count == 0)
        return 0;
    UINT fromLine = (UINT)std::min<size_t>(count, lineBuffer_.size());
    memcpy(buffer, lineBuffer_.data(), fromLine);
    lineBuffer_.erase(0, fromLine);
    if (fromLine == count)
        return count;
    return fromLine + m_pFile->Read((char*)buffer + fromLine, count - fromLine);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (count)
        m_pFile->Write(buffer, count);
}

// Turns a short read into an endOfFile exception, so the loading operators never deliver a partly
// read value.
CArchive& CArchive::get(void* p, UINT n)
{
    if (Read(p, n) != n)
        AfxThrowArchiveException(
            CArchiveException::endOfFile, m_pFile ? (LPCTSTR)m_pFile->GetFilePath() : nullptr);
    return *this;
}

// Writes the low byte first whatever the machine's byte order: 0x1234 in two bytes is stored as 34
// 12. At most 8 bytes fit.
CArchive& CArchive::putLE(uint64_t v, int bytes)
{
    unsigned char b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = (unsigned char)(v >> (8 * i));
    Write(b, (UINT)bytes);
    return *this;
}

uint64_t CArchive::getLE(int bytes)
{
    unsigned char b[8];
    get(b, (UINT)bytes);
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= (uint64_t)b[i] << (8 * i);
    return v;
}

CArchive& CArchive::operator>>(bool& v)
{
    BYTE b;
    get(&b, 1);
    v = b != 0;
    return *this;
}
CArchive& CArchive::operator>>(WORD& v)
{
    v = (WORD)getLE(2);
    return *this;
}
CArchive& CArchive::operator>>(SHORT& v)
{
    v = (SHORT)(uint16_t)getLE(2);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v)
{
    v = (DWORD)getLE(4);
    return *this;
}
CArchive& CArchive::operator>>(LONG& v)
{
    // Narrowing to the unsigned type of the stored width first lets the signed cast restore the
    // sign: FFFFFFFE becomes -2.
    v = (LONG)(uint32_t)getLE(4);
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& v)
{
    v = getLE(8);
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& v)
{
    v = (LONGLONG)getLE(8);
    return *this;
}

CArchive& CArchive::operator<<(float v)
{
    // memcpy moves the bit pattern without converting the number, so the exact value survives, NaN
    // included.
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return putLE(bits, 4);
}
CArchive& CArchive::operator<<(double v)
{
    uint64_t bits;
    memcpy(&bits, &v, 8);
    return putLE(bits, 8);
}
CArchive& CArchive::operator>>(float& v)
{
    uint32_t bits = (uint32_t)getLE(4);
    memcpy(&v, &bits, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& v)
{
    uint64_t bits = getLE(8);
    memcpy(&v, &bits, 8);
    return *this;
}

CArchive& CArchive::operator<<(const CString& s)
{
    // The length prefix grows as needed: one byte up to 254, FF and a WORD up to 0xFFFD, then FF,
    // FFFF and a DWORD. A length of 300 is stored as FF 2C 01. 0xFFFE can't be a WORD length
    // because it marks a UTF-16 string.
    size_t n = (size_t)s.GetLength();
    if (n < 255) {
        *this << (BYTE)n;
    } else if (n < 0xFFFE) {
        *this << (BYTE)0xFF << (WORD)n;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << (DWORD)n;
    }
    Write((LPCTSTR)s, (UINT)n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    bool wide = false;
    DWORD n = readStringLength(&wide);
    if (wide) {
        // The UTF-16 form: the marker, then a length prefix counting 16-bit units.
        n = readStringLength(nullptr);
        // Widened before doubling, so a large count can't wrap around and pass the check.
        checkAvailable((ULONGLONG)n * 2);
        std::u16string units(n, u'\0');
        for (DWORD i = 0; i < n; ++i)
            units[i] = (char16_t)getLE(2);
        s = CString(utf16ToUtf8(units));
        return *this;
    }
    checkAvailable(n);
    std::string buf(n, '\0');
    get(buf.data(), n);
    s = CString(buf);
    return *this;
}

// Reads the prefix written by operator<<. On the UTF-16 marker it sets wideMarker and returns 0,
// and the caller must call again for the real length.
DWORD CArchive::readStringLength(bool* wideMarker)
{
    BYTE b;
    *this >> b;
    if (b != 0xFF)
        return b;
    WORD w;
    *this >> w;
    if (w == 0xFFFE) {
        if (!wideMarker) // a second marker inside a wide string
            AfxThrowArchiveException(CArchiveException::badIndex);
        *wideMarker = true;
        return 0;
    }
    if (w != 0xFFFF)
        return w;
    DWORD n;
    *this >> n;
    return n;
}

void CArchive::checkAvailable(ULONGLONG bytes)
{
    // Refuse lengths beyond what is left in a file, before allocating.
    if (m_pFile && bytes > 0) {
        // Bytes in lineBuffer_ are delivered before the file's own, so they count as available
        // too.
        ULONGLONG len = m_pFile->GetLength(), pos = m_pFile->GetPosition();
        if (pos + bytes > len + lineBuffer_.size())
            AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // 0xFFFF is the escape for the long form, so a count of 65535 itself has to be written as FFFF
    // and a DWORD.
    if (count < 0xFFFF) {
        *this << (WORD)count;
    } else {
        *this << (WORD)0xFFFF << (DWORD)count;
    }
}

// Called before an index is handed out, to keep the index within the range the tags can express.
void CArchive::checkCount()
{
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex);
}

// Gives an object an index without writing or reading it, so later references can name it. Storing
// and loading must do this at the same point of the sequence. When storing, null and objects
// already mapped are ignored.
void CArchive::MapObject(const CObject* object)
{
    if (IsStoring()) {
        if (object && !storeMap_.count(object)) {
            checkCount();
            storeMap_[object] = m_nMapCount++;
        }
    } else {
        checkCount();
        loadArray_.push_back(const_cast<CObject*>(object));
        loadIsClass_.push_back(false);
        ++m_nMapCount;
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    // Schema 0xFFFF marks a class that can't be serialized.
    if (cls->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    auto it = storeMap_.find(cls);
    if (it != storeMap_.end()) {
        DWORD index = it->second;
        // Index 3 is written as 8003. From 0x7FFF on, the short form would collide with the
        // special tags, so 0x9000 is written as 7FFF followed by 80009000.
        if (index < wBigObjectTag)
            *this << (WORD)(wClassTag | index);
        else
            *this << wBigObjectTag << (DWORD)(dwBigClassTag | index);
        return;
    }
    *this << wNewClassTag;
    cls->Store(*this);
    checkCount();
    storeMap_[cls] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* object)
{
    if (!object) {
        *this << wNullTag;
        return;
    }
    auto it = storeMap_.find(object);
    if (it != storeMap_.end()) {
        DWORD index = it->second;
        if (index < wBigObjectTag)
            *this << (WORD)index;
        else
            *this << wBigObjectTag << index;
        return;
    }
    WriteClass(object->GetRuntimeClass());
    checkCount();
    // The index is assigned before Serialize, so an object that refers back to itself, directly or
    // through others, is written as a reference instead of recursing forever. ReadObject relies on
    // the same order: class first, then object, then contents.
    storeMap_[object] = m_nMapCount++;
    const_cast<CObject*>(object)->Serialize(*this);
}

// Reads one tag. For a class it returns the class and its stored schema; for null or an object
// read before it returns null and puts the index in objTag. A caller that passes no objTag accepts
// classes alone.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schemaOut, DWORD* objTag)
{
    WORD wTag;
    *this >> wTag;
    DWORD tag;
    // Short tags are widened to the 32-bit layout, with the class bit moved to the top: 8003
    // becomes 80000003.
    if (wTag == wBigObjectTag)
        *this >> tag;
    else
        tag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    if (!(tag & dwBigClassTag)) { // an object reference
        if (!objTag)
            AfxThrowArchiveException(CArchiveException::badIndex);
        *objTag = tag;
        return nullptr;
    }
    CRuntimeClass* cls;
    UINT schema;
    if (wTag == wNewClassTag) {
        cls = CRuntimeClass::Load(*this, &schema);
        if (!cls)
            AfxThrowArchiveException(CArchiveException::badClass);
        // The stored schema must equal the class's own unless the class is marked
        // VERSIONABLE_SCHEMA and sorts out older data itself.
        if (cls->m_wSchema == 0xFFFF
            || (schema != (cls->m_wSchema & 0xFFFF) && !(cls->m_wSchema & VERSIONABLE_SCHEMA)))
            AfxThrowArchiveException(CArchiveException::badSchema);
        checkCount();
        // Later references carry just the index, so the schema is kept under it. m_nMapCount must
        // therefore equal the position that push_back fills.
        loadSchemas_[m_nMapCount] = schema;
        loadArray_.push_back(cls);
        loadIsClass_.push_back(true);
        ++m_nMapCount;
    } else {
        DWORD index = tag & ~dwBigClassTag;
        // loadArray_ holds classes and objects as untyped pointers, so loadIsClass_ has to confirm
        // the kind before the cast.
        if (index == 0 || index >= loadArray_.size() || !loadIsClass_[index])
            AfxThrowArchiveException(CArchiveException::badIndex);
        cls = static_cast<CRuntimeClass*>(loadArray_[index]);
        schema = loadSchemas_[index];
    }
    if (requested && !cls->IsDerivedFrom(requested))
        AfxThrowArchiveException(CArchiveException::badClass);
    if (schemaOut)
        *schemaOut = schema;
    return cls;
}

void CArchive::SerializeClass(const CRuntimeClass* cls)
{
    // When loading, the schema lands in m_nObjectSchema, where GetObjectSchema picks it up.
    if (IsStoring())
        WriteClass(cls);
    else
        ReadClass(cls, &m_nObjectSchema);
}

// Accepts nothing but a newly stored object, so the caller gets a pointer that no earlier read has
// returned and can take ownership of it.
CObject* CArchive::ReadNewObject(const CRuntimeClass* requested)
{
    UINT schema = 0;
    DWORD tag = 0;
    CRuntimeClass* cls = ReadClass(requested, &schema, &tag);
    if (!cls) // null or an object read before
        AfxThrowArchiveException(CArchiveException::badIndex, m_pFile ? m_pFile->GetFilePath() : CString());
    return readObjectOfClass(cls, schema);
}

// May return null or an object that an earlier read already returned, so callers must not assume
// they are the sole owner.
CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    UINT schema = 0;
    DWORD tag = 0;
    CRuntimeClass* cls = ReadClass(requested, &schema, &tag);
    if (!cls) {
        // Index 0 is the null object and passes; an index past the end or one that names a class
        // is refused.
        if (tag >= loadArray_.size() || (tag != 0 && loadIsClass_[tag]))
            AfxThrowArchiveException(CArchiveException::badIndex);
        CObject* object = static_cast<CObject*>(loadArray_[tag]);
        if (object && requested && !object->IsKindOf(requested))
            AfxThrowArchiveException(CArchiveException::badClass);
        return object;
    }
    return readObjectOfClass(cls, schema);
}

CObject* CArchive::readObjectOfClass(CRuntimeClass* cls, UINT schema)
{
    CObject* object = cls->CreateObject();
    if (!object)
        AfxThrowMemoryException();
    checkCount();
    // Registered before Serialize, matching WriteObject, so references back to this object from
    // its own contents resolve.
    loadArray_.push_back(object);
    loadIsClass_.push_back(false);
    ++m_nMapCount;
    // Objects nested inside this one set m_nObjectSchema too, so the outer value is saved and put
    // back afterwards.
    UINT saved = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The half-read object stays in the load array; the caller owns nothing yet.
        loadArray_.back() = nullptr;
        delete object;
        m_nObjectSchema = saved;
        throw;
    }
    m_nObjectSchema = saved;
    return object;
}

// Reads up to a newline and drops it with a carriage return before it. An empty line returns TRUE,
// and so does a last line without a newline; FALSE means no byte was left.
BOOL CArchive::ReadString(CString& line)
{
    std::string out;
    bool any = false;
    for (;;) {
        char c;
        if (Read(&c, 1) != 1)
            break;
        any = true;
        if (c == '\n')
            break;
        out += c;
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    line = out;
    return any;
}

// Unlike the CString form, this keeps the newline and drops every carriage return. At most max - 1
// characters are stored, and the rest of a longer line is left for the next call.
LPTSTR CArchive::ReadString(LPTSTR buffer, UINT max)
{
    if (!buffer || max == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    while (n + 1 < max) {
        char c;
        if (Read(&c, 1) != 1)
            break;
        any = true;
        if (c == '\r')
            continue;
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return any ? buffer : nullptr;
}

// Writes the bare characters, with no length, terminator or newline; null writes nothing.
void CArchive::WriteString(LPCTSTR text)
{
    if (text)
        Write(text, (UINT)strlen(text));
}
