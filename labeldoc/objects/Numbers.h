#pragma once
// The view's zoom and animation phase, and the one conversion from floating values to
// integers that drawing code uses: truncation toward zero, saturated at the int range, NaN 0.
#include "platform/win/wintypes.h"

// Screen drawing multiplies document coordinates by this; printing does not.
extern float g_fZoom;
// The selection outline's dash phase; the view moves it on every animation tick.
extern DWORD g_nAntsPhase;

int TruncToInt(double v);
// trunc(v * g_fZoom), computed in single precision as the zoom is.
int Zoomed(int v);
// Sums and differences of stored coordinates, saturated.
int AddSat(int a, int b);
// A position or size brought within kMaxCoordinate of 0.
int LimitCoordinate(long long v);
// The other side of a box resized to `side` from (sideBefore, otherBefore), keeping their
// ratio (same signs as before; rounded). The change of `side` when a side was 0.
int KeepRatio(int side, int sideBefore, int otherBefore);

// Limits a stored object must keep (checked when a file is read, kept by every edit).
constexpr int kMaxCoordinate = 500000; // 5 m in hundredths of a millimetre
// A circular text's radius: beyond the distance of any two points within the limits.
constexpr double kMaxRadius = 3.0 * kMaxCoordinate;
constexpr int kMaxBorderWidth = 1000; // device pixels
constexpr int kMaxFontHeight = 30000; // 30 cm
constexpr int kMaxFontWeight = 1000;
constexpr double kMaxAngle = 1e6; // degrees
