#pragma once
// Small pieces the disc readers share: writing the image, and the blocks that stand in for
// unreadable or missing raw sectors.
#include <cstdint>

namespace read_support
{

// Writes all bytes; logs "Writing of data failed: ..." under `where` at `level` and returns 1
// when the write fails or stops short (`diskFullText` names the short write).
int writeAll(int fd, const void* data, long bytes, const char* where, int level = 3,
    const char* diskFullText = "Disc full");

// Sync pattern, BCD header address of `lba` (+150) and the mode byte of a raw sector.
void rawSectorHead(unsigned char* block, long lba, int mode);

// A raw sector for an unreadable one: its head, then the program's fixed pattern up to
// `blockBytes` (2352 + sub-channel bytes, at most 2448).
void replacementSector(unsigned char* block, long lba, int mode, int blockBytes);

// The 2432 bytes that follow the head of every replacement sector.
const unsigned char* replacementPattern();

} // namespace read_support
