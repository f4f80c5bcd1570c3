#pragma once
// Small helpers shared by the engine's operations, file readers and drivers.
#include <cstdint>
#include <cstdio>

// True when the file named by `path` exists in the path's own directory (a path without a
// file name, "dir/", looks for "." there). Both '/' and '\' separate directories. False for a
// null or empty path.
bool fileExists(const char* path);

// Rewrites the separators of `path` in place to '/' when its directory exists. Returns the
// length of the found directory's absolute path, or 0 (path unchanged) when the directory does
// not exist or the path is null or empty.
int unifySeparators(char* path);

// Joiners. Every result is allocated with new[] and released by the caller with delete[].
// A copy of `text`; null for null.
char* copyString(const char* text);
// a + b + c, null parts counting as empty; null when all three are null.
char* concat3(const char* a, const char* b, const char* c);
// `first` and every further text up to a terminating null; null when `first` is null.
char* concatList(const char* first, ...) __attribute__((sentinel));

// Reads until `count` bytes arrived or the file ended: the bytes read, -1 on a read error.
long readFully(int fd, void* buffer, long count);
// Writes until `count` bytes went out or a write transferred nothing: the bytes written, -1 on
// a write error.
long writeFully(int fd, const void* data, long count);

// Little-endian numbers from a stream; bytes past the end of the stream count as 0.
uint32_t readLE32(std::FILE* file);
uint16_t readLE16(std::FILE* file);

// Exchanges the two bytes of both 16-bit values of each 4-byte stereo sample.
void swapSampleBytes(void* buffer, long samples);
