/*
 * Forwards the stream calls to the C library on one FILE pointer. The pointer may be null: reads
 * and writes then give 0, and Size, Error and GetC give -1.
 */
#include "labeldoc/image/ImageFileStream.h"

CImageFileStream::~CImageFileStream()
{
    Close();
}

bool CImageFileStream::Close()
{
    bool closed = true;
    // Clearing the pointer makes a second Close, or the destructor after a Close, do nothing. A
    // file the stream does not own stays attached and usable.
    if (m_file && m_closeFile) {
        closed = fclose(m_file) == 0;
        m_file = nullptr;
    }
    return closed;
}

size_t CImageFileStream::Read(void* buffer, size_t size, size_t count)
{
    return m_file && buffer ? fread(buffer, size, count, m_file) : 0;
}

size_t CImageFileStream::Write(const void* buffer, size_t size, size_t count)
{
    return m_file && buffer ? fwrite(buffer, size, count, m_file) : 0;
}

bool CImageFileStream::Seek(long offset, int origin)
{
    if (!m_file || origin < 0 || origin > 2)
        return false;
    static const int whence[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    return fseeko(m_file, off_t(offset), whence[origin]) == 0;
}

long CImageFileStream::Tell()
{
    return m_file ? long(ftello(m_file)) : 0;
}

long CImageFileStream::Size()
{
    if (!m_file)
        return -1;
    // The size is found by moving to the end, so the old position must be put back for the next
    // read or write.
    off_t at = ftello(m_file);
    fseeko(m_file, 0, SEEK_END);
    off_t size = ftello(m_file);
    fseeko(m_file, at, SEEK_SET);
    return long(size);
}

bool CImageFileStream::Flush()
{
    return m_file && fflush(m_file) == 0;
}

bool CImageFileStream::Eof()
{
    return !m_file || feof(m_file) != 0;
}

long CImageFileStream::Error()
{
    return m_file ? ferror(m_file) : -1;
}

bool CImageFileStream::PutC(unsigned char c)
{
    return m_file && fputc(c, m_file) == c;
}

int CImageFileStream::GetC()
{
    if (!m_file)
        return -1;
    int c = getc(m_file);
    // A byte 0xFF comes back as 255, so it is never mistaken for the end.
    return c == EOF ? -1 : c;
}
