// Fuzz target: memory stream operations against a plain model of the bytes. Each input
// byte picks an operation; the following bytes give its arguments.
#include "labeldoc/image/ImageMemStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Decodes the fuzzer's input into operation codes and arguments. Running out of bytes is not an
// error, so a last operation cut short still runs, with its missing argument bytes taken as 0.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    // Little-endian, up to 4 bytes: 34 12 read as two bytes gives 0x1234, and if just 34 is left
    // it gives 0x34.
    uint32_t next(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes && at < size; ++i)
            v |= uint32_t(data[at++]) << (8 * i);
        return v;
    }
};

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in { data, size };
    CImageMemStream stream;
    std::vector<uint8_t> model;
    int64_t position = 0;
    // Holds the longest write, since a two-byte count ends at 65535. Reads can ask for up to 9
    // times that, so they are clamped to what fits here.
    std::vector<uint8_t> buffer(70000);
    while (in.more()) {
        switch (in.next(1) % 7) {
        case 0: { // write
            size_t n = in.next(2);
            // The position is mixed in so that equal-length writes at different places usually
            // differ, and misplaced bytes show up in the comparison.
            for (size_t i = 0; i < n; ++i)
                buffer[i] = uint8_t(i * 7 + position);
            size_t written = stream.Write(buffer.data(), 1, n);
            check(written == n);
            // An empty write past the end must not grow the stream, so the model stays as it is.
            if (n) {
                // After a seek past the end, the gap up to the position must read as zeros.
                if (size_t(position) + n > model.size())
                    model.resize(size_t(position) + n, 0);
                memcpy(model.data() + position, buffer.data(), n);
                position += int64_t(n);
            }
            break;
        }
        case 1: { // read items
            size_t itemSize = in.next(1) % 9 + 1;
            size_t count = in.next(2);
            size_t got
                = stream.Read(buffer.data(), itemSize, std::min<size_t>(count, buffer.size() / itemSize));
            size_t available = position <= int64_t(model.size()) ? model.size() - size_t(position) : 0;
            // A trailing partial item is consumed but not counted: with 10 bytes left, 3 items of
            // 4 bytes give got 2, and the position moves by 10.
            size_t bytes = std::min(available, itemSize * std::min<size_t>(count, buffer.size() / itemSize));
            check(got == bytes / itemSize);
            check(bytes == 0 || memcmp(buffer.data(), model.data() + size_t(position), bytes) == 0);
            position += int64_t(bytes);
            break;
        }
        case 2: { // seek
            int origin = int(in.next(1) % 4);
            long offset = long(int32_t(in.next(4)));
            int64_t base = origin == 0 ? 0 : origin == 1 ? position : int64_t(model.size());
            int64_t target = base + offset;
            // Origin 3 is deliberately invalid. Seeking past the end is allowed up to INT32_MAX,
            // and a refused seek must leave the position alone.
            bool expected = origin < 3 && target >= 0 && target <= INT32_MAX;
            check(stream.Seek(offset, origin) == expected);
            if (expected)
                position = target;
            break;
        }
        case 3: { // byte out
            uint8_t c = uint8_t(in.next(1));
            check(stream.PutC(c));
            if (size_t(position) + 1 > model.size())
                model.resize(size_t(position) + 1, 0);
            model[size_t(position++)] = c;
            break;
        }
        case 4: { // byte in
            int c = stream.GetC();
            if (position >= int64_t(model.size())) {
                check(c == -1);
            } else {
                check(c == model[size_t(position)]);
                ++position;
            }
            break;
        }
        default:
            break;
        }
        check(stream.Tell() == position);
        check(stream.Size() == long(model.size()));
        check(stream.Eof() == (position >= int64_t(model.size())));
        // Standing exactly at the end is end of file without error; one byte further is both.
        check((stream.Error() != 0) == (position > int64_t(model.size())));
        check(model.empty() || memcmp(stream.GetBuffer(), model.data(), model.size()) == 0);
        // Keep a run's memory small: far seeks are checked, far writes are not modelled.
        if (position > (int64_t(1) << 20)) {
            check(stream.Seek(0, 0));
            position = 0;
        }
    }
    return 0;
}
