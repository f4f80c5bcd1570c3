#pragma once
// A local file read in large pieces and handed out in the small reads libisofs makes (one
// block at a time): one system call per piece instead of one per block. A file whose rest fits
// the read is read straight into the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace outside
{
class LocalFileInput;
}

namespace writer
{

class ReadAhead
{
public:
    // Pieces are at most this long (and never longer than what is left of the file).
    static constexpr size_t kPiece = 256 * 1024;

    // Up to `size` bytes of `input` into `data`: fewer only where the file ends, -1 on a read
    // error. `left` is what the caller still expects of the file, the bytes held here included;
    // nothing beyond it is read.
    int64_t read(outside::LocalFileInput& input, void* data, size_t size, uint64_t left);
    // Drops what is held and the buffer (the file is closed or starts again).
    void clear();

private:
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace writer
