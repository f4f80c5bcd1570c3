/*
 * Gives files one virtual interface, so code holding a CFile can read, write and seek on a
 * descriptor, on text lines or on a block of memory. CStdioFile keeps a read-ahead string between
 * the caller and the descriptor. CMemFile swaps the descriptor for a buffer with its own size and
 * position. A file opens either through Open, which returns FALSE on failure, or through a
 * constructor that throws.
 */
#pragma once
// CFile over a POSIX file descriptor, CStdioFile for text lines, CMemFile in memory.
// Failures raise CFileException with a Windows error code, as the class library does.
#include "platform/mfc/afxobj.h"

#include <ctime>

struct CFileStatus {
    time_t m_ctime = 0;
    time_t m_mtime = 0;
    time_t m_atime = 0;
    LONGLONG m_size = 0;
    // Holds CFile::Attribute bits; the highest is 0x20, so a BYTE is enough.
    BYTE m_attribute = 0;
    char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    // The access and share modes are values, not single bits: modeRead is 0 and cannot be tested
    // with &, and shareDenyRead (0x30) contains the bits of both shareExclusive and
    // shareDenyWrite. Mask out the whole field and compare.
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = (int)0x8000
    };
    enum Attribute {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    // Descriptor 0 is valid under POSIX, so an unopened file is marked by -1, not by 0.
    static const int hFileNull = -1;

    CFile();
    explicit CFile(int fd);
    CFile(LPCTSTR fileName, UINT openFlags); // throws on failure
    ~CFile() override;

    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual LONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return (ULONGLONG)Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    BOOL GetStatus(CFileStatus& status) const;
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFilePath() const { return m_strFileName; }
    void SetFilePath(LPCTSTR path) { m_strFileName = path; }

    static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);
    static void Remove(LPCTSTR fileName);
    static void Rename(LPCTSTR oldName, LPCTSTR newName);

    int m_hFile;

protected:
    CString m_strFileName;
    BOOL m_bCloseOnDelete;
};

// Text lines: ReadString drops the line end, WriteString writes the text as it is.
class CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR fileName, UINT openFlags)
    {
        CFileException e;
        // Inside a constructor this virtual call stops at CStdioFile's level, so a derived class's
        // Open is not reached. Passing e keeps the cause and system error for the throw below.
        if (!Open(fileName, openFlags, &e))
            AfxThrowFileException(e.m_cause, e.m_lOsError, fileName);
    }
    virtual BOOL ReadString(CString& line);
    virtual LPTSTR ReadString(LPTSTR buffer, UINT max);
    virtual void WriteString(LPCTSTR text);
    // Read, Seek and GetPosition must count the bytes waiting in buffer_, because the descriptor
    // runs ahead of the caller: with 100 bytes fetched and 30 unread, the caller stands at 70.
    UINT Read(void* buffer, UINT count) override;
    LONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;

private:
    int peekByte();
    std::string buffer_; // read-ahead for lines
};

class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    BYTE* Detach();

    // There is no name to open, so this fails and leaves the error object unfilled.
    BOOL Open(LPCTSTR, UINT, CFileException* = nullptr) override { return FALSE; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    LONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return position_; }
    ULONGLONG GetLength() const override { return fileSize_; }
    void SetLength(ULONGLONG newLength) override;
    void Flush() override { }
    void Close() override;
    void Abort() override { Close(); }

private:
    void grow(size_t needed);
    BYTE* buffer_ = nullptr;
    // Capacity of the block; fileSize_ is the part in use and must not exceed it.
    size_t bufferSize_ = 0;
    size_t fileSize_ = 0;
    size_t position_ = 0;
    // Has no default, so each constructor must set it.
    UINT growBytes_;
    bool autoDelete_ = true;
};
