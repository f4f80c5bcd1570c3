#pragma once
// A write buffer for encoders that assemble a whole file before handing it on: a memory
// stream whose buffer doubles as it grows. (CImageMemStream grows in 4096-byte steps, which
// copies an encoding of megabytes hundreds of times over.)
#include "labeldoc/image/ImageStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

class CImageBufferStream : public CImageStream
{
public:
    const unsigned char* data() const { return bytes_.data(); }
    long size() const { return long(bytes_.size()); }

    bool Close() override { return true; }
    size_t Read(void* buffer, size_t size, size_t count) override
    {
        if (!buffer || size == 0 || position_ >= bytes_.size())
            return 0;
        const size_t items = std::min(count, (bytes_.size() - position_) / size);
        std::memcpy(buffer, bytes_.data() + position_, items * size);
        position_ += items * size;
        return items;
    }
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        if (!buffer || size == 0 || count > (size_t(INT_MAX) - position_) / size)
            return 0;
        const size_t end = position_ + size * count;
        if (end > bytes_.size())
            bytes_.resize(end); // amortised: the vector's capacity doubles
        std::memcpy(bytes_.data() + position_, buffer, size * count);
        position_ = end;
        return count;
    }
    bool Seek(long offset, int origin) override
    {
        const long base = origin == 0 ? 0 : origin == 1 ? long(position_) : origin == 2 ? size() : -1;
        if (base < 0 || base + offset < 0 || base + offset > INT_MAX)
            return false;
        position_ = size_t(base + offset);
        return true;
    }
    long Tell() override { return long(position_); }
    long Size() override { return size(); }
    bool Flush() override { return true; }
    bool Eof() override { return position_ >= bytes_.size(); }
    long Error() override { return 0; }
    int GetC() override
    {
        unsigned char c;
        return Read(&c, 1, 1) == 1 ? c : -1;
    }

private:
    std::vector<unsigned char> bytes_;
    size_t position_ = 0;
};
