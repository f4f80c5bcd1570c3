#pragma once
// The picture formats of the image library, by id. The ids are stored in documents.

enum {
    IMAGE_FORMAT_BMP = 0,
    IMAGE_FORMAT_GIF = 1,
    IMAGE_FORMAT_JPG = 2,
    IMAGE_FORMAT_PNG = 3,
    IMAGE_FORMAT_ICO = 4,
    IMAGE_FORMAT_TIF = 5,
    IMAGE_FORMAT_TGA = 6,
    IMAGE_FORMAT_PCX = 7,
    IMAGE_FORMAT_WMF = 8,
    IMAGE_FORMAT_WBMP = 9,
    IMAGE_FORMAT_COUNT = 10
};

// colourType of a picture.
enum { IMAGE_COLOUR_PALETTE = 1, IMAGE_COLOUR_RGB = 2, IMAGE_COLOUR_RGB_ALPHA = 4 };
