#include "labeldoc/objects/Numbers.h"

#include <climits>
#include <cmath>

float g_fZoom = 1.4f;
DWORD g_nAntsPhase = 0;

int TruncToInt(double v)
{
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
