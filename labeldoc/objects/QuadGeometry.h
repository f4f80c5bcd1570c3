#pragma once
// Hit and rubber-band tests on a four-cornered outline, answered from its corners as its
// polygon region (ALTERNATE) would answer them: the region of an outline thousands of units
// tall holds a rectangle for every unit row and takes seconds to build.
#include "platform/win/windows.h"

// The point (x, y) lies inside the outline with corners (x[i], y[i]).
bool QuadCovers(const double x[4], const double y[4], double px, double py);

// The convex outline meets the rectangle `r` (normalised, right and bottom outside).
bool QuadMeetsRect(const double x[4], const double y[4], const RECT& r);

// The corners of a POINT polygon as two coordinate arrays.
void QuadCorners(const POINT p[4], double x[4], double y[4]);
