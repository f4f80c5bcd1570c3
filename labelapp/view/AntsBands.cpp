/*
 * Trades exactness for a small count: the returned rectangles cover every non-empty input and may
 * cover extra pixels between them. CoverInBands drops empty input, then calls cover with a growing
 * gap until few enough rectangles remain. In cover the input is sliced into bands, joinAlongBand
 * merges each band's slices sideways, and slices with equal columns are then stacked from band to
 * band.
 */
#include "labelapp/view/AntsBands.h"

#include <algorithm>
#include <climits>

namespace
{

// One band's runs, each with the rows its parts take.
std::vector<CRect> joinAlongBand(std::vector<CRect> parts, int gap)
{
    // Sorted by left edge, a part needs comparing with the last run only. With gap 48 a run ending
    // at 100 takes a part starting at 148, but not one at 149.
    std::sort(parts.begin(), parts.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    std::vector<CRect> runs;
    for (const CRect& p : parts) {
        if (!runs.empty() && (long long)p.left <= (long long)runs.back().right + gap) {
            CRect& run = runs.back();
            run.right = std::max(run.right, p.right);
            run.top = std::min(run.top, p.top);
            run.bottom = std::max(run.bottom, p.bottom);
            continue;
        }
        runs.push_back(p);
    }
    return runs;
}

std::vector<CRect> cover(const std::vector<CRect>& rects, int bandHeight, int gap)
{
    int top = INT_MAX, bottom = INT_MIN;
    for (const CRect& r : rects) {
        top = std::min(top, int(r.top));
        bottom = std::max(bottom, int(r.bottom));
    }
    // Rounds up: 100 rows in bands of 32 give (100 + 31) / 32 = 4 bands.
    const size_t bands = size_t(((long long)bottom - top + bandHeight - 1) / bandHeight);
    std::vector<std::vector<CRect>> parts(bands);
    for (const CRect& r : rects) {
        const size_t first = size_t(((long long)r.top - top) / bandHeight);
        // Bottom is exclusive: rows 0 to 64 end in band 63 / 32 = 1, not 2.
        const size_t last = size_t(((long long)r.bottom - 1 - top) / bandHeight);
        for (size_t b = first; b <= last && b < bands; ++b) {
            const long long bandTop = top + (long long)b * bandHeight;
            parts[b].push_back(CRect(r.left, int(std::max<long long>(r.top, bandTop)), r.right,
                int(std::min<long long>(r.bottom, bandTop + bandHeight))));
        }
    }
    std::vector<CRect> out;
    std::vector<size_t> aboveAt; // the previous band's rectangles in out
    for (std::vector<CRect>& band : parts) {
        std::vector<size_t> here;
        for (const CRect& run : joinAlongBand(std::move(band), gap)) {
            bool joined = false;
            for (size_t i : aboveAt) {
                CRect& a = out[i];
                if (a.left == run.left && a.right == run.right && a.bottom == run.top) {
                    a.bottom = run.bottom;
                    // The extended rectangle stays a candidate for the next band, so a tall edge
                    // can grow on.
                    here.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                here.push_back(out.size());
                out.push_back(run);
            }
        }
        aboveAt = std::move(here);
    }
    return out;
}

} // namespace

std::vector<CRect> CoverInBands(const std::vector<CRect>& rects, int bandHeight, int gap, size_t limit)
{
    std::vector<CRect> given;
    for (const CRect& r : rects)
        if (r.right > r.left && r.bottom > r.top)
            given.push_back(r);
    if (given.empty())
        return given;
    bandHeight = std::max(bandHeight, 1);
    gap = std::max(gap, 0);
    for (;;) {
        std::vector<CRect> out = cover(given, bandHeight, gap);
        if (out.size() <= limit || gap > (1 << 24))
            return out;
        // 48 grows to 160, 384, 832; the added 64 lets a gap of 0 grow too. The bound on gap ends
        // the loop even when one run per band is still over the limit.
        gap = gap * 2 + 64;
    }
}
