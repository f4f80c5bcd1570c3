#pragma once
// libpng over an image stream: the read and write procedures, and the error procedure that
// copies the library's message and jumps back to the codec call.
//
// Everything here is plain C data: a jump out of the library crosses no destructor.
#include <csetjmp>
#include <png.h>

class CImageStream;

struct PngCall {
    png_structp png;
    png_infop info;
    CImageStream* stream;
    char* text; // the codec's last-error field, 256 bytes
    void* context; // the codec call's own state
    jmp_buf jump;
};

// Read and write structures with our procedures; false leaves the codec's message set.
bool pngCreateRead(PngCall* call);
bool pngCreateWrite(PngCall* call);

// Runs step(call) so that a libpng error comes back as false (its message in the error
// text). The step keeps no object with a destructor alive across library calls.
bool pngProtected(PngCall* call, bool (*step)(PngCall*));
