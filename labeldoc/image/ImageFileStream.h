#pragma once
// A stream over a C-library file. Closes the file itself only when it was told to.
#include "labeldoc/image/ImageStream.h"

#include <cstdio>

class CImageFileStream : public CImageStream
{
public:
    explicit CImageFileStream(FILE* file, bool closeFile = false)
        : m_file(file)
        , m_closeFile(closeFile)
    {
    }
    ~CImageFileStream() override;

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char c) override;
    int GetC() override;

private:
    FILE* m_file;
    bool m_closeFile;
};
