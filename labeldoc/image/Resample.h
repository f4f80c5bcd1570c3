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
void FreeContributions(ContributionTable& table);

// new[]-allocated buffers; the caller delete[]s them. Null when the size does not fit memory.
BYTE* ExpandRows24To32(const BYTE* bits, int width, int height);
BYTE* PackRows32To24(const BYTE* pixels, int width, int height);

void Resample(
    const BYTE* source, int sourceWidth, int sourceHeight, BYTE* target, int targetWidth, int targetHeight);
