/*
 * Brings zoomed, summed and resized coordinates back to integers without overflow.
 */
#include "labeldoc/objects/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

float g_fZoom = 1.4f;
DWORD g_nAntsPhase = 0;

int TruncToInt(double v)
{
    // These tests come before the cast because converting a NaN or an out-of-range double to int
    // is undefined.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

int Zoomed(int v)
{
    return TruncToInt(double(float(v) * g_fZoom));
}

int AddSat(int a, int b)
{
    long long s = (long long)a + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
}

int LimitCoordinate(long long v)
{
    return int(std::clamp<long long>(v, -kMaxCoordinate, kMaxCoordinate));
}

int KeepRatio(int side, int sideBefore, int otherBefore)
{
    if (sideBefore == 0 || otherBefore == 0)
        return LimitCoordinate((long long)otherBefore + side - sideBefore);
    // A 100 x -50 box widened to 200 gives -50 * 200 / 100 = -100.
    const double other = double(otherBefore) * double(side) / double(sideBefore);
    return LimitCoordinate(std::llround(other));
}
