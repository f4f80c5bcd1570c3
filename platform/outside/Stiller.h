#pragma once
// The menu-still maker: turns a menu page (a BMP file) into an MPEG still of the disc
// type, as the S/VCD menus need it (stream 0xE1, one picture), with ffmpeg scaling the
// page and mjpegtools' mpeg2enc and mplex encoding and multiplexing the still. The
// program reaches it through the export create_still of the outside library
// "KavoraStiller" (libkavorastiller.so beside the program, opened with LoadLibrary).
#include "platform/win/wintypes.h"

#include <string>

// Export of libkavorastiller.so. Writes the still beside the BMP, with the BMP's
// extension replaced by ".mpg", and its path into `stillName` (1024 bytes). `vcd`: an
// MPEG-1 VCD still (352 wide) rather than an MPEG-2 SVCD still (480 wide); `pal`: 288 or
// 576 lines rather than 240 or 480. Returns 1 on success, 0 otherwise.
extern "C" BYTE create_still(const char* bmpPath, char* stillName, BOOL vcd, BOOL pal, WORD reserved);
typedef BYTE (*CreateStillProc)(const char*, char*, BOOL, BOOL, WORD);

namespace outside
{

// The still itself: true and the still's path, or false and why.
bool MakeMenuStill(
    const std::string& bmpPath, bool vcd, bool pal, std::string* stillPath, std::string* error);

} // namespace outside
