/*
 * Gives classes a run-time identity: a class that uses the macros owns a static CRuntimeClass
 * record with its name, size, schema, factory function and a pointer to its base's record. A
 * DECLARE_ macro goes inside the class and the matching IMPLEMENT_ macro in one source file, where
 * a static AFX_CLASSINIT registers the record during static initialization. GetRuntimeClass() is
 * virtual, so it gives the record of the object's real class even through a base pointer. The
 * exceptions are CObjects too and travel as pointers, so whoever catches one ends its life through
 * Delete().
 */
#pragma once
// CObject with run-time class records, dynamic creation and serialization hooks, and
// the class library's exceptions.
#include "platform/mfc/afxstr.h"

class CArchive;
class CObject;

// The schema flag that lets a class read older versions of itself.
#define VERSIONABLE_SCHEMA (0x80000000)

// The field order is tied to MFC_IMPLEMENT_RUNTIMECLASS, which fills the record by position;
// moving or inserting a field means changing that macro too.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serializable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // list of every registered class

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // Writes schema, name length and name as the archive format stores them.
    void Store(CArchive& ar) const;
    // Reads a class record; null when no class of that name is registered.
    static CRuntimeClass* Load(CArchive& ar, UINT* schema);
    static CRuntimeClass* FromName(LPCSTR name);
    static CObject* CreateObject(LPCSTR name);
};

// Registers a class record in the list FromName searches (used by the macros).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* newClass);
};

// Pastes the name onto "class": RUNTIME_CLASS(CException) becomes &CException::classCException.
// The argument must therefore be a plain identifier, without a namespace or outer class in front.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members written after the macro are public until the next
// specifier. The override makes it fit only classes derived from CObject.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                           \
    DECLARE_DYNCREATE(class_name)                                                                            \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Use it once per class, since it defines the static record. The initializer holds only constants
// and addresses, so a record may point at a base record from another source file, whatever order
// the files are initialized in. The link to the next class starts out null.
#define MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                             \
    CRuntimeClass class_name::class##class_name = { #class_name, (int)sizeof(class class_name), wSchema,     \
        pfnNew, RUNTIME_CLASS(base_class_name), nullptr };                                                   \
    static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                                 \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// With a null factory and schema 0xFFFF, such a class can be identified, but its record can
// neither create objects nor mark them serializable.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The generated factory needs a default constructor. The schema stays 0xFFFF, so this adds
// creation without serialization.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// wSchema is the version number, optionally ORed with VERSIONABLE_SCHEMA: version 2 becomes
// 0x80000002, flag and number side by side in m_wSchema. The cast in operator>> checks nothing
// itself.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                               \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)               \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                                                     \
    {                                                                                                        \
        pOb = (class_name*)ar.ReadObject(RUNTIME_CLASS(class_name));                                         \
        return ar;                                                                                           \
    }

class CObject
{
public:
    // Written by hand, as the override in DECLARE_DYNAMIC would not compile in the root class.
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const { }

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Checked down-casts of the class library.
CObject* AfxDynamicDownCast(CRuntimeClass* cls, CObject* object);
#define DYNAMIC_DOWNCAST(class_name, object)                                                                 \
    ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
// A compile-time conversion that does not look at the object's class; use it only where the type
// is already certain, and DYNAMIC_DOWNCAST where it is not.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// ---- Exceptions (thrown as pointers, deleted by the catcher with Delete()) ----

class CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    // Pass FALSE for an exception object that must survive its handler, such as a static one; TRUE
    // requires an object made with new.
    explicit CException(BOOL autoDelete = TRUE)
        : m_bAutoDelete(autoDelete)
    {
    }
    void Delete()
    {
        // The object may be gone after this call, so the catcher must not read its members
        // afterwards. With the flag off the call does nothing.
        if (m_bAutoDelete)
            delete this;
    }
    virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr);
    virtual int ReportError(UINT type = 0x30 /* MB_ICONEXCLAMATION */, UINT messageId = 0);
    BOOL m_bAutoDelete;
};

class CMemoryException : public CException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) override;
};

class CNotSupportedException : public CException
{
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) override;
};

// Thrown after the user was told about a problem (DDV failures).
class CUserException : public CException
{
    DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException
{
    DECLARE_DYNAMIC(CFileException)
public:
    // The values run from none = 0 to endOfFile = 14, so a name inserted in the middle renumbers
    // those after it. CArchiveException has its own list, where endOfFile is 3; causes of the two
    // classes cannot be compared.
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause)
        , m_lOsError(osError)
        , m_strFileName(fileName)
    {
    }
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) override;
    static int OsErrorToException(LONG osError);
    static int ErrnoToException(int err);
    static void ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);
    static void ThrowErrno(int err, LPCTSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError; // a Windows error code (ERROR_FILE_NOT_FOUND...), -1 when none
    CString m_strFileName;
};

class CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, LPCTSTR fileName = nullptr)
        : m_cause(cause)
        , m_strFileName(fileName)
    {
    }
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) override;
    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR fileName = nullptr);

// The class library's TRY/CATCH macros over C++ exceptions of pointer type.
#define TRY try
// Handlers are tried in order and a base class matches its derived classes, so
// CATCH(CFileException, e) has to stand before a handler for CException.
#define CATCH(class_name, e) catch (class_name * e)
#define AND_CATCH(class_name, e) catch (class_name * e)
#define END_CATCH
// Catches pointers to CException and its derived classes; an exception thrown by value, such as
// std::out_of_range from CString::GetAt, passes by.
#define CATCH_ALL(e) catch (CException * e)
#define AND_CATCH_ALL(e) catch (CException * e)
#define END_CATCH_ALL
#define THROW(e) throw e
// Rethrows the same pointer, so the handler must not have called Delete() on it first.
#define THROW_LAST() throw

// Debug helpers of the class library: checks compile away, as in a release build.
#define ASSERT(f) ((void)0)
// Unlike ASSERT, which discards its argument unevaluated, this still runs f, so a call the program
// depends on belongs here.
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define DEBUG_NEW new
