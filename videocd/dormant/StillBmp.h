#pragma once
// Dormant: the program never opens or runs this code.
// BMP files of the menu-still step: the page written as a 24-bit BMP, and the colour-depth
// converter it goes through.
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

// Writes a device-independent bitmap block (40-byte header, colour table, pixels) as a
// 24-bit BMP at `path`, through an intermediate file (the path with its last 4 characters
// replaced by "_32.bmp") that is deleted afterwards. False when the block is malformed or a
// file cannot be written.
bool WriteStillBmp(const std::string& path, const std::vector<BYTE>& block);

// Converts an uncompressed BMP to `bits` per pixel (1, 4, 8, 16, 24 or 32). With a
// progress window, its range (0x406) is set to the file length and its position (0x402)
// follows the reading. Palette destinations take the colours in order of first
// appearance; more than fit fail. The destination appears only when the conversion
// succeeded.
bool ConvertBmpDepth(const std::string& source, const std::string& destination, int bits, HWND progress);
