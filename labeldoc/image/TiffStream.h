#pragma once
// libtiff over an image stream: client procedures on the stream, the library's messages
// kept per handle (never printed), and a cap on single allocations of the library.
#include <tiffio.h>

class CImageStream;

// The handle's last message, for diagnostics; the program does not show it.
struct TiffMessages {
    char last[256];
};

// Opens libtiff on the stream ("r" to read, "w" to write), named "TIFF IMAGE". The stream
// stays open when the handle is closed. messages must live as long as the handle.
TIFF* OpenTiffOnStream(CImageStream* stream, const char* mode, TiffMessages* messages);
