#pragma once
// The 348-byte attribute record of a picture, stored byte for byte in documents. The two
// pointer slots of the stored form (4 bytes each) stay zero here: the run-time pointers
// live in the picture object itself.
#include "platform/mfc/gdi/WinGdi.h"

#include <cstddef>
#include <cstdint>

struct RasterImageInfo {
    int32_t rowStride; // bytes per pixel row
    uint32_t bitsSlot; // stored zero
    uint32_t ghostSlot; // stored zero
    int32_t formatId;
    uint8_t colourType; // IMAGE_COLOUR_...
    char lastError[256];
    uint8_t padding1[3];
    int32_t progress;
    int32_t cancel;
    int32_t transparentIndex;
    RGBQUAD backgroundColour;
    uint8_t jpegQuality;
    uint8_t padding2[3];
    int32_t frameIndex;
    int32_t frameCount;
    uint16_t frameDelay;
    uint8_t padding3[2];
    int32_t xDpi;
    int32_t yDpi;
    RECT selectionBox; // bottom-up pixel coordinates: top is the larger y
    uint8_t alphaMax;
    uint8_t paletteAlpha;
    uint8_t drawEnabled;
    uint8_t padding4;
    int32_t xOffset;
    int32_t yOffset;
    uint8_t useAlphaChannel;
    uint8_t useTransparentColour;
    uint8_t padding5[2];
};

static_assert(sizeof(RasterImageInfo) == 348, "stored record");
static_assert(offsetof(RasterImageInfo, rowStride) == 0);
static_assert(offsetof(RasterImageInfo, bitsSlot) == 4);
static_assert(offsetof(RasterImageInfo, ghostSlot) == 8);
static_assert(offsetof(RasterImageInfo, formatId) == 12);
static_assert(offsetof(RasterImageInfo, colourType) == 16);
static_assert(offsetof(RasterImageInfo, lastError) == 17);
static_assert(offsetof(RasterImageInfo, progress) == 276);
static_assert(offsetof(RasterImageInfo, cancel) == 280);
static_assert(offsetof(RasterImageInfo, transparentIndex) == 284);
static_assert(offsetof(RasterImageInfo, backgroundColour) == 288);
static_assert(offsetof(RasterImageInfo, jpegQuality) == 292);
static_assert(offsetof(RasterImageInfo, frameIndex) == 296);
static_assert(offsetof(RasterImageInfo, frameCount) == 300);
static_assert(offsetof(RasterImageInfo, frameDelay) == 304);
static_assert(offsetof(RasterImageInfo, xDpi) == 308);
static_assert(offsetof(RasterImageInfo, yDpi) == 312);
static_assert(offsetof(RasterImageInfo, selectionBox) == 316);
static_assert(offsetof(RasterImageInfo, alphaMax) == 332);
static_assert(offsetof(RasterImageInfo, paletteAlpha) == 333);
static_assert(offsetof(RasterImageInfo, drawEnabled) == 334);
static_assert(offsetof(RasterImageInfo, xOffset) == 336);
static_assert(offsetof(RasterImageInfo, yOffset) == 340);
static_assert(offsetof(RasterImageInfo, useAlphaChannel) == 344);
static_assert(offsetof(RasterImageInfo, useTransparentColour) == 345);
