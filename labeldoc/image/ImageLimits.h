#pragma once
// Size limits of pictures and checked size arithmetic. Every size that comes from a file
// goes through these before anything is allocated.
#include <cstddef>
#include <cstdint>

namespace image_limits
{

// The most pixels a picture may have (2^28 unless lowered, as the fuzz targets do).
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
uint64_t maxPixels();
void setMaxPixels(uint64_t pixels);

// Bytes of a bottom-up row of width pixels at bitCount bits, padded to 4 bytes; 0 when
// width is not positive or the row does not fit 31 bits.
uint64_t rowStride(int64_t width, int bitCount);

// True when a picture of width x height at bitCount bits may be created: both at least 1,
// at most maxPixels() pixels, and the pixel bytes within 31 bits.
bool sizeAllowed(int64_t width, int64_t height, int bitCount);

// While one lives on a thread, sizeAllowed also refuses a picture whose pixels, with an alpha
// plane of the same size, would not fit in the memory the machine has free now: a picture
// being placed in a document is refused before it is decoded, instead of the system swapping
// or ending the program for it. Documents and effects are not limited by it.
class FreeMemoryCheck
{
public:
    FreeMemoryCheck();
    ~FreeMemoryCheck();
    FreeMemoryCheck(const FreeMemoryCheck&) = delete;
    FreeMemoryCheck& operator=(const FreeMemoryCheck&) = delete;

private:
    bool outer_;
};

// Why sizeAllowed last refused a picture on this thread, since the last ForgetRefusal: its
// size, and for a refusal by the memory free, the bytes it needs and the bytes free.
struct SizeRefusal {
    bool refused = false;
    bool byMemory = false; // else by the size limits
    int64_t width = 0, height = 0;
    uint64_t bytesNeeded = 0, bytesFree = 0;
};
SizeRefusal LastRefusal();
void ForgetRefusal();

// a * b, or false when the product does not fit size_t.
inline bool multiply(size_t a, size_t b, size_t* out)
{
    return !__builtin_mul_overflow(a, b, out);
}
inline bool multiply(size_t a, size_t b, size_t c, size_t* out)
{
    size_t ab;
    return multiply(a, b, &ab) && multiply(ab, c, out);
}

// A floating value from a file as an int: clamped to the int range, NaN gives 0.
int clampToInt(double value);

// Dots per inch of a pixels-per-metre field: floor(value x 0.0254 + 0.5).
int dpiOf(int32_t pixelsPerMetre);

} // namespace image_limits
