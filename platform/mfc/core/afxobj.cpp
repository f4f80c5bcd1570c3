/*
 * Provides run-time class information and the exception classes built on it. Each class
 * description links itself into one global list while static objects are constructed; lookups by
 * name, archive loading and creation by name search that list, and type tests follow the
 * base-class pointers. File errors are translated in two steps, from errno to a Windows code and
 * from that to a cause, which selects the message text. Reporting an exception asks it for its
 * text and passes that to an installed handler or to the message box.
 */
#include "platform/mfc/afxobj.h"

#include "platform/mfc/afxarch.h"
#include "platform/mfc/internal/Errors_p.h"

#include "platform/win/MessageBox.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace
{

// A function-local static is built on first use, so it is ready even when a registration in
// another source file runs before this file's own statics are constructed.
std::mutex& classListLock()
{
    static std::mutex m;
    return m;
}

// Returns a reference to the pointer so that registration can replace the head. Use it only while
// holding classListLock.
CRuntimeClass*& classListHead()
{
    static CRuntimeClass* head = nullptr;
    return head;
}

// Cuts the text to max - 1 characters plus a terminator; a null or zero-sized buffer is left
// alone.
void copyMessage(LPTSTR out, UINT max, const char* text)
{
    if (!out || max == 0)
        return;
    size_t n = std::min((size_t)max - 1, strlen(text));
    memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

// The root of every base-class chain: it has no base, which ends the walk in IsDerivedFrom, and no
// factory, so CreateObject gives null. Schema 0xFFFF marks it as not serializable.
CRuntimeClass CObject::classCObject = { "CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr };
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

// Pushes the class onto the front of the list. The description itself is linked, not copied, so it
// has to live as long as lookups can happen. If two classes share a name, the one registered last
// is found first.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass)
{
    std::lock_guard<std::mutex> g(classListLock());
    newClass->m_pNextClass = classListHead();
    classListHead() = newClass;
}

// Null for a class without a factory function; callers have to check.
CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// The walk starts with this class, so a class counts as derived from itself. Descriptions are
// compared by address, not by name, and a null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

// Writes the schema, the name length and the name without its terminator, in exactly the order
// Load reads them. "CObject" is stored as 0xFFFF, 7 and seven characters.
void CRuntimeClass::Store(CArchive& ar) const
{
    WORD len = (WORD)strlen(m_lpszClassName);
    ar << (WORD)m_wSchema << len;
    ar.Write(m_lpszClassName, len);
}

// Returns null if the name is too long, cut short or not registered. *schema is set in each of
// these cases, so schema must not be null.
CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* schema)
{
    WORD wSchema, len;
    ar >> wSchema >> len;
    char name[64];
    // Names may have at most 63 characters, leaving room for the terminator. The length is tested
    // first, so an overlong name is never read into the buffer.
    if (len >= sizeof name || ar.Read(name, len) != len) {
        *schema = wSchema;
        return nullptr;
    }
    name[len] = '\0';
    *schema = wSchema;
    return FromName(name);
}

// Case-sensitive linear search under the lock. The returned pointer stays usable after the lock is
// released, since nothing here removes entries.
CRuntimeClass* CRuntimeClass::FromName(LPCSTR name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> g(classListLock());
    for (CRuntimeClass* c = classListHead(); c; c = c->m_pNextClass)
        if (strcmp(c->m_lpszClassName, name) == 0)
            return c;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR name)
{
    // FromName has released the lock by the time the factory runs, so a factory may itself look up
    // classes without deadlocking on the non-recursive mutex.
    CRuntimeClass* c = FromName(name);
    return c ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    // The test begins at the class GetRuntimeClass reports, so a derived class that does not
    // override it is seen only as its nearest base that does.
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

void CObject::Serialize(CArchive&)
{
}

CObject* AfxDynamicDownCast(CRuntimeClass* cls, CObject* object)
{
    // Returns the same pointer or null; a null object is accepted and gives null.
    return object && object->IsKindOf(cls) ? object : nullptr;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    // The base class has no text of its own. FALSE tells ReportError to fall back to its message
    // id or its general sentence.
    copyMessage(error, maxError, "");
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    copyMessage(error, maxError, "Out of memory.");
    return TRUE;
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    copyMessage(error, maxError, "An unsupported operation was attempted.");
    return TRUE;
}

BOOL CFileException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    // Indexed by m_cause, so the order must match the cause enumeration: a new cause needs its
    // text at the same position.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an incorrect path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An incorrect file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    if (helpContext)
        *helpContext = 0;
    // A cause outside the table is shown as the generic error instead of indexing past the array.
    int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : generic;
    CString text = texts[cause];
    // The cast gives both branches of the conditional the same pointer type. Replace does not
    // rescan inserted text, so a file name containing "%1" stays as it is.
    text.Replace("%1", m_strFileName.IsEmpty() ? "an unnamed file" : (LPCTSTR)m_strFileName);
    copyMessage(error, maxError, text);
    return TRUE;
}

// Several codes share one cause, so the cause cannot be turned back into the code; the exception
// therefore carries both. Codes not listed, such as 80 for an existing file, become generic.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case 0:
        return none;
    case 2: // ERROR_FILE_NOT_FOUND
        return fileNotFound;
    case 3: // ERROR_PATH_NOT_FOUND
    case 123: // ERROR_INVALID_NAME
    case 161: // ERROR_BAD_PATHNAME
        return badPath;
    case 4: // ERROR_TOO_MANY_OPEN_FILES
        return tooManyOpenFiles;
    case 5: // ERROR_ACCESS_DENIED
    case 19: // ERROR_WRITE_PROTECT
        return accessDenied;
    case 6: // ERROR_INVALID_HANDLE
        return invalidFile;
    case 16: // ERROR_CURRENT_DIRECTORY
        return removeCurrentDir;
    case 18: // ERROR_NO_MORE_FILES
        return directoryFull;
    case 25: // ERROR_SEEK
    case 131: // ERROR_NEGATIVE_SEEK
        return badSeek;
    case 32: // ERROR_SHARING_VIOLATION
        return sharingViolation;
    case 33: // ERROR_LOCK_VIOLATION
        return lockViolation;
    case 39: // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        return diskFull;
    case 38: // ERROR_HANDLE_EOF
        return endOfFile;
    case 29: // ERROR_WRITE_FAULT
    case 30: // ERROR_READ_FAULT
    case 23: // ERROR_CRC
        return hardIO;
    default:
        return generic;
    }
}

namespace
{
// errno to the Windows error code a file error carries.
LONG windowsError(int err)
{
    // The codes chosen here decide the cause through OsErrorToException: EROFS becomes 5 and so
    // accessDenied, EDQUOT becomes 112 and so diskFull.
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EBADF:
        return 6;
    case ESPIPE:
    case EINVAL:
        return 25;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case EIO:
        return 30;
    case EBUSY:
    case ETXTBSY:
        return 32;
    case ENOMEM:
        return 8;
    case EEXIST:
        return 80;
    default:
        // Any unlisted errno still gives a nonzero code, so a failure is never mistaken for
        // success.
        return 31; // ERROR_GEN_FAILURE
    }
}
} // namespace

int CFileException::ErrnoToException(int err)
{
    return OsErrorToException(windowsError(err));
}

// Returns normally when osError is 0, so a status can be passed in without testing it first.
void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName)
{
    if (osError != 0)
        AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

// Same rule for errno: 0 returns. Cause and code both come from the same err and therefore agree.
void CFileException::ThrowErrno(int err, LPCTSTR fileName)
{
    if (err != 0)
        AfxThrowFileException(ErrnoToException(err), windowsError(err), fileName);
}

LONG mfc_internal::windowsErrorFromErrno(int err)
{
    return windowsError(err);
}

namespace
{
// Atomic because one thread may install a handler while another is reporting an error.
std::atomic<mfc_internal::ErrorBox> gErrorBox { nullptr };
} // namespace

// Passing null brings back the ordinary message box.
void mfc_internal::setErrorBox(ErrorBox box)
{
    gErrorBox = box;
}

// Chooses the text in order: the exception's own message, then the string resource messageId, then
// a general sentence. The result is whatever the handler or message box returns.
int CException::ReportError(UINT type, UINT messageId)
{
    // Longer messages are cut to 511 characters by copyMessage.
    char buf[512];
    CString text;
    if (GetErrorMessage(buf, sizeof buf))
        text = buf;
    else if (messageId)
        text.LoadString(messageId);
    else
        text = "An unexpected error occurred.";
    // Loaded once, so the null test and the call use the same handler even if it is replaced in
    // between.
    mfc_internal::ErrorBox box = gErrorBox.load();
    return box ? box(text, type) : ::MessageBox(nullptr, text, "", type);
}

BOOL CArchiveException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    // Follows the archive cause enumeration, which differs from the file one from the third entry
    // on; the two tables are not interchangeable.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while accessing %1.",
        "An attempt was made to write to the reading %1.",
        "An attempt was made to access %1 past its end.",
        "An attempt was made to read from the writing %1.",
        "%1 has a bad format.",
        "%1 contained an unexpected object.",
        "%1 contains an incorrect schema.",
    };
    if (helpContext)
        *helpContext = 0;
    int cause = m_cause >= 0 && m_cause <= badSchema ? m_cause : generic;
    CString text = texts[cause];
    text.Replace("%1", m_strFileName.IsEmpty() ? "an unnamed file" : (LPCTSTR)m_strFileName);
    copyMessage(error, maxError, text);
    return TRUE;
}

// This and the throw helpers below throw a pointer to a new object, so handlers must catch by
// pointer, and the one that finishes handling must delete it.
void AfxThrowMemoryException()
{
    throw new CMemoryException;
}
void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}
void AfxThrowUserException()
{
    throw new CUserException;
}
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, LPCTSTR fileName)
{
    throw new CArchiveException(cause, fileName);
}
