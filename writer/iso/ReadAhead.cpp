#include "writer/iso/ReadAhead.h"

#include "platform/outside/LocalFiles.h"

#include <algorithm>
#include <cstring>

namespace writer
{

int64_t ReadAhead::read(outside::LocalFileInput& input, void* data, size_t size, uint64_t left)
{
    auto* out = static_cast<uint8_t*>(data);
    // The whole rest of the file fits the caller's buffer (a small file): straight into it.
    if (begin_ == end_ && left <= size)
        return input.read(out, size_t(left));
    size_t done = 0;
    while (done < size) {
        if (begin_ == end_) {
            // Everything held was handed out: `left` less what this call took is still unread.
            const uint64_t unread = left - done;
            if (unread == 0)
                break;
            const size_t piece = size_t(std::min<uint64_t>(kPiece, unread));
            if (capacity_ < piece) {
                buffer_.reset(new uint8_t[piece]);
                capacity_ = piece;
            }
            const int64_t got = input.read(buffer_.get(), piece);
            if (got < 0)
                return -1;
            begin_ = 0;
            end_ = size_t(got);
            if (got == 0)
                break;
        }
        const size_t n = std::min(size - done, end_ - begin_);
        std::memcpy(out + done, buffer_.get() + begin_, n);
        begin_ += n;
        done += n;
    }
    return int64_t(done);
}

void ReadAhead::clear()
{
    buffer_.reset();
    capacity_ = 0;
    begin_ = end_ = 0;
}

} // namespace writer
