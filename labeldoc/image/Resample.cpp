/*
 * Resizes pictures with a tent filter, one axis after the other. BuildContributions first works
 * out, per axis, which inputs each output position reads and with what weights. For each output
 * row the weighted source rows are then summed into a row of float columns, and those columns are
 * blended into the output pixels. Resample does this for whole unpadded 4-byte buffers,
 * ResampleWindow24 for a rectangle read straight from padded 24-bit rows; ExpandRows24To32 and
 * PackRows32To24 convert between the two layouts.
 */
#include "labeldoc/image/Resample.h"

#include "labeldoc/image/ImageLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ContributionTable BuildContributions(int outputCount, int inputCount, float scale)
{
    return BuildContributions(outputCount, inputCount, scale, 0, outputCount);
}

// The scale is output size over input size and must be above zero. Positions are computed from the
// absolute output index, so a window gets the same weights as the full table; outputCount does not
// affect the result.
ContributionTable BuildContributions(int outputCount, int inputCount, float scale, int firstOutput, int count)
{
    ContributionTable table;
    float halfWidth = 1.0f;
    float filterScale = 1.0f;
    // When shrinking, the tent widens so that every input still counts. At scale 0.5 it reaches 2
    // inputs to each side, which allows 2 * 2 + 1 = 5 taps.
    if (scale < 1.0f) {
        halfWidth = 1.0f / scale;
        filterScale = scale;
    }
    (void)outputCount;
    table.outputs = count;
    table.taps = 2 * int(std::ceil(halfWidth)) + 1;
    table.first.resize(size_t(count));
    table.last.resize(size_t(count));
    table.weightsAt.resize(size_t(count));
    table.weights.reserve(size_t(count) * size_t(table.taps));
    const float step = 1.0f / scale;
    for (int at = 0; at < count; ++at) {
        const int j = firstOutput + at;
        // No half-pixel offset: output 0 sits on input 0.
        float centre = float(j) * step;
        // At scale 0.5 output 3 is centred on input 6 and takes inputs 4 to 8, weighted 0, 0.25,
        // 0.5, 0.25, 0.
        int first = std::max(0, int(std::floor(centre - halfWidth)));
        int last = std::min(inputCount - 1, int(std::ceil(centre + halfWidth)));
        // A centre between inputs can round out to one input too many. Doubling puts output 3 at
        // 1.5, giving inputs 0 to 3 against 3 taps; input 0 lies outside the tent and has no
        // weight, so dropping it loses nothing.
        if (last - first + 1 > table.taps) {
            if (first < inputCount)
                ++first;
            else
                --last;
        }
        table.first[size_t(at)] = first;
        table.last[size_t(at)] = last;
        // Outputs near the edges have fewer inputs, so the weights are packed end to end and each
        // start must be recorded.
        const size_t weightsAt = table.weights.size();
        table.weightsAt[size_t(at)] = weightsAt;
        float sum = 0.0f;
        for (int t = first; t <= last; ++t) {
            float distance = std::fabs((centre - float(t)) * filterScale);
            float weight = distance < 1.0f ? filterScale * (1.0f - distance) : 0.0f;
            table.weights.push_back(weight);
            sum += weight;
        }
        // Scales the weights to sum to 1, without which the edges would darken. Doubling 4 inputs
        // centres output 7 at 3.5, where only input 3 contributes, with 0.5; this raises it to 1.
        if (sum > 0.0f) {
            float inverse = 1.0f / sum;
            for (size_t k = weightsAt; k < table.weights.size(); ++k)
                table.weights[k] *= inverse;
        }
    }
    return table;
}

void FreeContributions(ContributionTable& table)
{
    table = ContributionTable();
}

BYTE* ExpandRows24To32(const BYTE* bits, int width, int height)
{
    size_t bytes;
    if (width < 1 || height < 1 || !image_limits::multiply(size_t(width), size_t(height), 4, &bytes))
        return nullptr;
    BYTE* pixels = new (std::nothrow) BYTE[bytes];
    if (!pixels)
        return nullptr;
    // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes, stored as 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    BYTE* out = pixels;
    for (int y = 0; y < height; ++y) {
        const BYTE* in = bits + size_t(y) * stride;
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
        }
    }
    return pixels;
}

// Drops the fourth byte of each pixel. The input pointer runs on from row to row because those
// rows have no padding, while the output pointer is set anew from the stride.
BYTE* PackRows32To24(const BYTE* pixels, int width, int height)
{
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    size_t bytes;
    if (width < 1 || height < 1 || !image_limits::multiply(stride, size_t(height), &bytes))
        return nullptr;
    BYTE* bits = new (std::nothrow) BYTE[bytes];
    if (!bits)
        return nullptr;
    const BYTE* in = pixels;
    for (int y = 0; y < height; ++y) {
        BYTE* out = bits + size_t(y) * stride;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        // The pad bytes are set so the copy holds no stale memory.
        memset(out, 0, stride - size_t(width) * 3);
    }
    return bits;
}

// All sizes must be at least 1 and the target must hold targetWidth * targetHeight * 4 bytes. The
// buffers must not overlap, since source rows are read again after target rows have been written.
void Resample(
    const BYTE* source, int sourceWidth, int sourceHeight, BYTE* target, int targetWidth, int targetHeight)
{
    // Equal sizes are a plain copy that carries the fourth byte over; the filtered path below
    // writes it as 0.
    if (sourceWidth == targetWidth && sourceHeight == targetHeight) {
        memcpy(target, source, size_t(sourceWidth) * size_t(sourceHeight) * 4);
        return;
    }
    ContributionTable vertical
        = BuildContributions(targetHeight, sourceHeight, float(targetHeight) / float(sourceHeight));
    ContributionTable horizontal
        = BuildContributions(targetWidth, sourceWidth, float(targetWidth) / float(sourceWidth));
    // One record of three sums per source column.
    std::vector<float> columns(size_t(sourceWidth) * 3);
    const size_t sourceRow = size_t(sourceWidth) * 4;
    for (int i = 0; i < targetHeight; ++i) {
        // The sums belong to one output row and must start from zero for the next.
        std::fill(columns.begin(), columns.end(), 0.0f);
        const float* vw = vertical.weights.data() + vertical.weightsAt[size_t(i)];
        for (int t = vertical.first[size_t(i)]; t <= vertical.last[size_t(i)]; ++t, ++vw) {
            const float w = *vw;
            const BYTE* in = source + size_t(t) * sourceRow;
            float* sum = columns.data();
            for (int col = 0; col < sourceWidth; ++col, in += 4, sum += 3) {
                sum[0] += w * float(in[0]);
                sum[1] += w * float(in[1]);
                sum[2] += w * float(in[2]);
            }
        }
        BYTE* out = target + size_t(i) * size_t(targetWidth) * 4;
        for (int k = 0; k < targetWidth; ++k, out += 4) {
            const float* hw = horizontal.weights.data() + horizontal.weightsAt[size_t(k)];
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int col = horizontal.first[size_t(k)]; col <= horizontal.last[size_t(k)]; ++col, ++hw) {
                const float* sum = columns.data() + size_t(col) * 3;
                b += *hw * sum[0];
                g += *hw * sum[1];
                r += *hw * sum[2];
            }
            // Non-negative weights summing to 1 keep the rounded channels within 0..255.
            out[0] = BYTE(std::min(std::lrint(b), 255L));
            out[1] = BYTE(std::min(std::lrint(g), 255L));
            out[2] = BYTE(std::min(std::lrint(r), 255L));
            out[3] = 0;
        }
    }
}

// The window must lie inside the target size, and targetStride must be at least width * 3.
void ResampleWindow24(const BYTE* source, int sourceWidth, int sourceHeight, int targetWidth,
    int targetHeight, int x0, int y0, int width, int height, BYTE* target, size_t targetStride)
{
    if (width <= 0 || height <= 0)
        return;
    // The scale comes from the full sizes, not the window's, which is what makes the pixels match
    // the whole resample. Entry 0 of the tables is row y0 or column x0.
    ContributionTable vertical = BuildContributions(
        targetHeight, sourceHeight, float(targetHeight) / float(sourceHeight), y0, height);
    ContributionTable horizontal
        = BuildContributions(targetWidth, sourceWidth, float(targetWidth) / float(sourceWidth), x0, width);
    // Only the source columns the window reads.
    int c0 = sourceWidth, c1 = -1;
    // Finds the span of source columns needed. Doubling 4 columns with a window of outputs 4 and 5
    // reads columns 1 to 3, so only 3 are summed.
    for (int k = 0; k < width; ++k) {
        c0 = std::min(c0, horizontal.first[size_t(k)]);
        c1 = std::max(c1, horizontal.last[size_t(k)]);
    }
    if (c1 < c0)
        return;
    const size_t sourceStride = (size_t(sourceWidth) * 3 + 3) & ~size_t(3);
    const int spanned = c1 - c0 + 1;
    std::vector<float> columns(size_t(spanned) * 3);
    for (int i = 0; i < height; ++i) {
        std::fill(columns.begin(), columns.end(), 0.0f);
        const float* vw = vertical.weights.data() + vertical.weightsAt[size_t(i)];
        for (int t = vertical.first[size_t(i)]; t <= vertical.last[size_t(i)]; ++t, ++vw) {
            const float w = *vw;
            const BYTE* in = source + size_t(t) * sourceStride + size_t(c0) * 3;
            float* sum = columns.data();
            for (int col = 0; col < spanned; ++col, in += 3, sum += 3) {
                sum[0] += w * float(in[0]);
                sum[1] += w * float(in[1]);
                sum[2] += w * float(in[2]);
            }
        }
        BYTE* out = target + size_t(i) * targetStride;
        for (int k = 0; k < width; ++k, out += 3) {
            const float* hw = horizontal.weights.data() + horizontal.weightsAt[size_t(k)];
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int col = horizontal.first[size_t(k)]; col <= horizontal.last[size_t(k)]; ++col, ++hw) {
                // The table holds absolute source columns while the sums start at c0, hence the
                // subtraction.
                const float* sum = columns.data() + size_t(col - c0) * 3;
                b += *hw * sum[0];
                g += *hw * sum[1];
                r += *hw * sum[2];
            }
            out[0] = BYTE(std::min(std::lrint(b), 255L));
            out[1] = BYTE(std::min(std::lrint(g), 255L));
            out[2] = BYTE(std::min(std::lrint(r), 255L));
        }
        // Clears everything from the window's right edge to the end of the stride, so the target
        // has to be a buffer of its own rather than a rectangle inside a wider picture.
        memset(out, 0, targetStride - size_t(width) * 3);
    }
}
