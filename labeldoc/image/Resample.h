#pragma once
// The separable tent-filter resampler of pictures drawn at another size. Pixel buffers are
// 4 bytes a pixel (blue, green, red, 0), rows without padding, bottom-up like the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

typedef uint8_t BYTE;

// Which inputs make one output position, and their weights.
struct ContributionTable {
    int outputs = 0;
    int taps = 0; // the most inputs an output may take
    std::vector<int> first; // per output: first and last input index
    std::vector<int> last;
    std::vector<size_t> weightsAt; // per output: where its weights start in weights
    std::vector<float> weights; // one per input from first to last
};

ContributionTable BuildContributions(int outputCount, int inputCount, float scale);
// Only the outputs firstOutput .. firstOutput + count - 1 (entry 0 is firstOutput).
ContributionTable BuildContributions(
    int outputCount, int inputCount, float scale, int firstOutput, int count);
void FreeContributions(ContributionTable& table);

// new[]-allocated buffers; the caller delete[]s them. Null when the size does not fit memory.
BYTE* ExpandRows24To32(const BYTE* bits, int width, int height);
BYTE* PackRows32To24(const BYTE* pixels, int width, int height);

void Resample(
    const BYTE* source, int sourceWidth, int sourceHeight, BYTE* target, int targetWidth, int targetHeight);

// A window of the same resample, read straight from a picture's 24-bit rows (padded to 4
// bytes): output columns x0 .. x0 + width - 1 and bottom-up rows y0 .. y0 + height - 1 of a
// targetWidth x targetHeight result, written as 24-bit rows of targetStride bytes. Each
// output pixel is the one the whole resample gives.
void ResampleWindow24(const BYTE* source, int sourceWidth, int sourceHeight, int targetWidth,
    int targetHeight, int x0, int y0, int width, int height, BYTE* target, size_t targetStride);
