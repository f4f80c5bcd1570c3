#pragma once
// The kind of picture a file holds, told by its first bytes (its signature), whatever its name
// says: the kinds the library reads and the common ones it does not.
#include <cstddef>
#include <cstdint>

struct ImageKind {
    const char* name = nullptr; // "PNG", "WebP", ...; null when the bytes show no kind known here
    int formatId = -1; // the format id that reads it, or -1 for a kind no codec reads
};

// Enough of a file's start for every signature below.
constexpr size_t kImageKindBytes = 64;

ImageKind ImageKindOfBytes(const unsigned char* head, size_t size);
// The name of a format id's kind ("JPEG" for IMAGE_FORMAT_JPG), or "" for another id.
const char* ImageKindName(int formatId);
// Whether files of the format id begin with a signature ImageKindOfBytes knows (Targa and
// WBMP files have none).
bool ImageKindHasSignature(int formatId);
// A kind of picture no codec reads, by a file name's extension in lower case ("webp" gives
// "WebP"); null for any other extension.
const char* UnreadableKindOfExtension(const char* extension);
