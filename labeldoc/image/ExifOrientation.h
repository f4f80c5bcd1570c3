#pragma once
// The orientation a camera records in a JPEG's Exif block (tag 0x0112 of the first image
// directory), and the turns that bring such a picture upright as it is meant to be seen.
#include "platform/win/wintypes.h"

#include <cstddef>

class CRasterImage;

// The orientation 1 to 8 of an APP1 segment's data ("Exif\0\0" and a TIFF structure); 1
// (as stored) for anything else, a damaged or short block included.
int ExifOrientation(const BYTE* data, size_t size);

// True for the orientations whose upright picture has width and height exchanged (5 to 8).
inline bool OrientationTurnsSideways(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Turns and mirrors the picture (and its alpha plane) from the stored orientation to the
// upright one; false when memory runs short.
bool TurnUpright(CRasterImage& image, int orientation);
