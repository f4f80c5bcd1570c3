/*
 * Implements binary, text and in-memory files behind one interface. Disk access goes through a
 * POSIX descriptor, and failures become thrown file exceptions carrying a Windows error code,
 * except that opening and status queries report failure by returning FALSE. The text layer pulls
 * blocks through the base read into a private buffer, so the descriptor usually stands ahead of
 * the position the caller sees, and reads, seeks and position queries correct for that. The
 * in-memory variant replaces the descriptor with a heap or caller-supplied block and tracks
 * capacity, file length and position separately.
 */
#include "platform/mfc/afxfile.h"
#include "platform/mfc/internal/Errors_p.h"
#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace
{

[[noreturn]] void throwErrno(int err, const CString& name)
{
    // ThrowErrno simply returns for 0, so a missing errno is replaced by EIO. The throw below
    // keeps the [[noreturn]] promise on every path.
    CFileException::ThrowErrno(err ? err : EIO, name);
    AfxThrowFileException(CFileException::generic, -1, name);
}

// Names longer than MAX_PATH - 1 bytes are cut, and the result is always terminated.
void copyPath(char (&out)[MAX_PATH], const char* in)
{
    size_t n = std::min(strlen(in), (size_t)MAX_PATH - 1);
    memcpy(out, in, n);
    out[n] = '\0';
}

// Local paths use '/'; a name written with '\' separators still opens.
std::string nativePath(LPCTSTR name)
{
    std::string p = name ? name : "";
    for (auto& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// The times, size and directory bit of a file's status.
void statusFrom(const struct stat& st, CFileStatus& status)
{
    status.m_ctime = st.st_ctime;
    status.m_mtime = st.st_mtime;
    status.m_atime = st.st_atime;
    status.m_size = st.st_size;
    status.m_attribute = S_ISDIR(st.st_mode) ? CFile::directory : CFile::normal;
}

} // namespace

CFile::CFile()
    : m_hFile(hFileNull)
    , m_bCloseOnDelete(FALSE)
{
}

// Wraps a descriptor the caller already has. The destructor leaves it open because
// m_bCloseOnDelete is FALSE; an explicit Close or Abort still closes it.
CFile::CFile(int fd)
    : m_hFile(fd)
    , m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCTSTR fileName, UINT openFlags)
    : CFile()
{
    // Open reports into a local exception object, whose cause and code are then copied into the
    // one thrown here.
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, fileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
}

// Reports failure by returning FALSE and, when error is given, filling in the Windows code, the
// cause and the name. m_hFile becomes valid only after every check has passed, so a failed open
// leaves it at hFileNull.
BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    m_hFile = hFileNull;
    m_strFileName = fileName;
    int flags = O_CLOEXEC;
    // The low two bits hold the access mode; whatever is neither modeRead nor modeWrite opens for
    // both.
    switch (openFlags & 3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    default:
        flags |= O_RDWR;
        break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    // Opened without blocking, so a FIFO nobody writes to (or reads from) cannot hang the caller;
    // the descriptor blocks again once open. A read-only file is not opened for writing.
    const int refused = (openFlags & 3) != modeRead ? platform::WriteRefusal(nativePath(fileName)) : 0;
    // A refusal is placed in errno so that it takes the same failure path below as a failed open.
    if (refused)
        errno = refused;
    int fd = refused ? -1 : ::open(nativePath(fileName).c_str(), flags | O_NONBLOCK, 0666);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fd < 0) {
        // Saved first, because the calls that fill in the error may change errno.
        int err = errno;
        if (error) {
            error->m_lOsError = mfc_internal::windowsErrorFromErrno(err);
            error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    // POSIX lets a directory be opened read-only, so it has to be detected on the descriptor and
    // turned into access denied (Windows code 5).
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) {
            error->m_lOsError = 5;
            error->m_cause = CFileException::accessDenied;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    // From here the object owns the descriptor and the destructor will close it.
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Keeps reading until count bytes have arrived or the file ends, so a result smaller than count
// means end of file. An interrupted call is retried; other errors throw, even when some bytes were
// already read.
UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_hFile, (char*)buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (UINT)done;
}

// The system may accept only part of a request, so the loop continues from the first unwritten
// byte: if 6 of 10 bytes are taken, the next call passes the remaining 4.
void CFile::Write(const void* buffer, UINT count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_hFile, (const char*)buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno, m_strFileName);
        }
        done += (size_t)n;
    }
}

LONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Any value of from other than begin and current counts from the end of the file.
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_hFile, (off_t)offset, whence);
    // EINVAL from lseek is reported as 131 (negative seek) rather than the 25 that the general
    // errno table gives it.
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek,
            errno == EINVAL ? 131 : mfc_internal::windowsErrorFromErrno(errno), m_strFileName);
    return (LONGLONG)r;
}

// A move by zero from the current place returns the offset without changing it.
ULONGLONG CFile::GetPosition() const
{
    off_t r = ::lseek(m_hFile, 0, SEEK_CUR);
    if (r < 0)
        throwErrno(errno, m_strFileName);
    return (ULONGLONG)r;
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (fstat(m_hFile, &st) != 0)
        throwErrno(errno, m_strFileName);
    return (ULONGLONG)st.st_size;
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (ftruncate(m_hFile, (off_t)newLength) != 0)
        throwErrno(errno, m_strFileName);
}

// fsync gives EINVAL or EROFS for descriptors that cannot be synchronised, such as pipes, so those
// two do not count as failures.
void CFile::Flush()
{
    if (m_hFile != hFileNull && fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        throwErrno(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_hFile != hFileNull) {
        int r = ::close(m_hFile);
        // Cleared before any throw, so neither the destructor nor a second Close can close the
        // same number again, which might by then belong to another file. EINTR is not treated as a
        // failure and the close is not retried.
        m_hFile = hFileNull;
        if (r != 0 && errno != EINTR)
            throwErrno(errno, m_strFileName);
    }
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// Unlike Close, ignores a failing close and does not throw, which makes it usable while another
// error is being handled.
void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    std::string p = m_strFileName.str();
    // Both separators count, so "dir\sub/a.txt" gives "a.txt"; a name without a separator is
    // returned whole.
    size_t s = p.find_last_of("/\\");
    return CString(s == std::string::npos ? p : p.substr(s + 1));
}

CString CFile::GetFileTitle() const
{
    CString n = GetFileName();
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    int dot = n.ReverseFind('.');
    return dot >= 0 ? n.Left(dot) : n;
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    struct stat st;
    if (fstat(m_hFile, &st) != 0)
        return FALSE;
    statusFrom(st, status);
    copyPath(status.m_szFullName, m_strFileName);
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status)
{
    std::string p = nativePath(fileName);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0)
        return FALSE;
    statusFrom(st, status);
    // Must follow statusFrom, which assigns m_attribute outright and would wipe the flag. The
    // overload working on an open file does not set readOnly.
    if (access(p.c_str(), W_OK) != 0)
        status.m_attribute |= readOnly;
    // realpath gives the absolute path with symbolic links resolved; if that fails, the name is
    // stored as given, with its separators converted.
    char full[PATH_MAX];
    if (realpath(p.c_str(), full))
        copyPath(status.m_szFullName, full);
    else
        copyPath(status.m_szFullName, p.c_str());
    return TRUE;
}

void CFile::Remove(LPCTSTR fileName)
{
    if (::unlink(nativePath(fileName).c_str()) != 0)
        throwErrno(errno, fileName);
}

// An existing file called newName is replaced, as POSIX rename does. A failure is reported under
// the old name.
void CFile::Rename(LPCTSTR oldName, LPCTSTR newName)
{
    if (::rename(nativePath(oldName).c_str(), nativePath(newName).c_str()) != 0)
        throwErrno(errno, oldName);
}

// ---- CStdioFile ----

int CStdioFile::peekByte()
{
    // Returns the next byte without consuming it, or -1 at end of file; callers remove it with
    // buffer_.erase. Refilling calls CFile::Read by name, since this class's own Read would serve
    // from the same buffer.
    if (buffer_.empty()) {
        char chunk[4096];
        UINT n = CFile::Read(chunk, sizeof chunk);
        if (n == 0)
            return -1;
        buffer_.assign(chunk, n);
    }
    // The unsigned cast keeps a 0xFF byte at 255, distinct from the -1 for end of file.
    return (unsigned char)buffer_[0];
}

// Drops the line ending, so "abc\r\n" yields "abc". The result is TRUE for an empty line and for a
// last line without '\n', and FALSE only when no byte was left.
BOOL CStdioFile::ReadString(CString& line)
{
    std::string out;
    bool any = false;
    for (;;) {
        int c = peekByte();
        if (c < 0)
            break;
        any = true;
        buffer_.erase(0, 1);
        if (c == '\n')
            break;
        out += (char)c;
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    line = out;
    return any;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT max)
{
    if (!buffer || max == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    // One place is kept for the terminator. A line longer than max - 1 characters is continued by
    // the next call.
    while (n + 1 < max) {
        int c = peekByte();
        if (c < 0)
            break;
        any = true;
        buffer_.erase(0, 1);
        // A '\r' is dropped only directly before '\n', so "a\r\n" is stored as "a\n" while a lone
        // '\r' is kept. The peek may refill the buffer, which is empty by then if the '\r' was its
        // last byte.
        if (c == '\r' && peekByte() == '\n')
            continue;
        buffer[n++] = (char)c;
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return any ? buffer : nullptr;
}

void CStdioFile::WriteString(LPCTSTR text)
{
    if (text)
        Write(text, (UINT)strlen(text));
}

// Takes buffered bytes first and the rest straight from the descriptor: with 30 bytes buffered, a
// request for 100 copies 30 and reads 70 after them.
UINT CStdioFile::Read(void* buffer, UINT count)
{
    UINT fromBuffer = (UINT)std::min<size_t>(count, buffer_.size());
    memcpy(buffer, buffer_.data(), fromBuffer);
    buffer_.erase(0, fromBuffer);
    return fromBuffer
        + (count > fromBuffer ? CFile::Read((char*)buffer + fromBuffer, count - fromBuffer) : 0);
}

LONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    // The descriptor is ahead by the unread buffered bytes. With it at 4096 and 4000 bytes
    // buffered, the caller is at 96; a move by 10 becomes -3990 and lands on 106.
    if (from == current)
        offset -= (LONGLONG)buffer_.size();
    // Bytes buffered from the old place would otherwise be returned after the move.
    buffer_.clear();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    return CFile::GetPosition() - buffer_.size();
}

// ---- CMemFile ----

CMemFile::CMemFile(UINT growBytes)
    : growBytes_(growBytes)
{
}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
    : growBytes_(growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    if (autoDelete_)
        free(buffer_);
}

// The caller keeps ownership of the attached memory: it is neither freed nor reallocated here, and
// a write beyond size throws diskFull.
void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    if (autoDelete_)
        free(buffer_);
    buffer_ = buffer;
    bufferSize_ = size;
    // With growBytes 0 the block's contents count as an existing file of size bytes; otherwise the
    // file starts empty with the block as capacity.
    fileSize_ = growBytes == 0 ? size : 0;
    position_ = 0;
    growBytes_ = growBytes;
    autoDelete_ = false;
}

// Hands the block to the caller, who must release it. Ownership is switched back on so that a
// buffer allocated by later writes is freed by this object.
BYTE* CMemFile::Detach()
{
    BYTE* b = buffer_;
    buffer_ = nullptr;
    bufferSize_ = fileSize_ = position_ = 0;
    autoDelete_ = true;
    return b;
}

// Ensures capacity for needed bytes without changing the file length. A fixed buffer, meaning one
// attached or with a zero step, throws diskFull instead, which also guards the division below.
void CMemFile::grow(size_t needed)
{
    if (needed <= bufferSize_)
        return;
    if (growBytes_ == 0 || !autoDelete_)
        AfxThrowFileException(CFileException::diskFull, 112);
    // By half the buffer at least: growing by the fixed step alone copied the whole buffer
    // for every step a large file took.
    size_t n = std::max(needed, bufferSize_ + bufferSize_ / 2);
    // Rounds up to a multiple of the step: from 1024 bytes with step 1024, a need of 1025 becomes
    // 1536 by the half rule and then 2048.
    n = (n + growBytes_ - 1) / growBytes_ * growBytes_;
    // On failure realloc leaves the old block valid, so buffer_ is overwritten only after the
    // check.
    BYTE* b = (BYTE*)realloc(buffer_, n);
    if (!b)
        AfxThrowMemoryException();
    buffer_ = b;
    bufferSize_ = n;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may have put the position past the end; returning here also keeps the subtraction below
    // from wrapping around.
    if (position_ >= fileSize_)
        return 0;
    size_t n = std::min<size_t>(count, fileSize_ - position_);
    memcpy(buffer, buffer_ + position_, n);
    position_ += n;
    return (UINT)n;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    grow(position_ + count);
    memcpy(buffer_ + position_, buffer, count);
    position_ += count;
    // Overwriting in the middle keeps the length; only writing past the end extends it.
    fileSize_ = std::max(fileSize_, position_);
}

// Positions beyond the end are accepted and allocate nothing until a write follows. A negative
// result throws badSeek with code 131.
LONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)position_ : (LONGLONG)fileSize_;
    LONGLONG p = base + offset;
    if (p < 0)
        AfxThrowFileException(CFileException::badSeek, 131);
    position_ = (size_t)p;
    return p;
}

// Extending zeroes the added bytes, which may be uninitialised or left over from a longer file.
// Shortening keeps the capacity and pulls the position back to the new end.
void CMemFile::SetLength(ULONGLONG newLength)
{
    grow((size_t)newLength);
    if (newLength > fileSize_)
        memset(buffer_ + fileSize_, 0, (size_t)newLength - fileSize_);
    fileSize_ = (size_t)newLength;
    position_ = std::min(position_, fileSize_);
}

void CMemFile::Close()
{
    if (autoDelete_)
        free(buffer_);
    // Clearing the pointer makes the destructor's later free a no-op.
    buffer_ = nullptr;
    bufferSize_ = fileSize_ = position_ = 0;
}
