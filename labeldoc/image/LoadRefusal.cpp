/*
 * Turns a failed picture load into one sentence for the user. After a load, the file's first bytes
 * are read again and the possible causes are tried from the most certain to the vaguest: it cannot
 * be opened, is empty, holds another kind, is too large, lacks its signature, or is damaged. The
 * first cause that fits gives the sentence, so the order of the checks is part of the result. A
 * name refused before loading is judged by its extension alone.
 */
#include "labeldoc/image/LoadRefusal.h"

#include "labeldoc/image/ImageKind.h"
#include "labeldoc/image/ImageLimits.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to this file.
const char kReadableKinds[] = "BMP, GIF, JPEG, PNG, ICO, TIFF, TGA, PCX and WMF";

namespace
{

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // Longer sentences are cut to 511 characters, since vsnprintf stops at the buffer's size and
    // still ends the text.
    char text[512];
    va_list args;
    va_start(args, pattern);
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string megabytes(uint64_t bytes)
{
    // Rounds up, so a small amount never shows as 0 MB: 1 byte gives 1 MB and 1048577 bytes give 2
    // MB.
    return format("%" PRIu64 " MB", (bytes + (1 << 20) - 1) >> 20);
}

// "a" or "an" before a kind's name, as it is said.
const char* article(const char* kind)
{
    for (const char* vowel : { "AVIF", "EMF", "ICO", "MNG", "SVG", "OpenEXR", "Apple icon" })
        if (strcmp(kind, vowel) == 0)
            return "an";
    return "a";
}

std::string unreadable(const char* kind)
{
    return format("It is %s %s picture, a kind this program cannot read (it reads %s).", article(kind), kind,
        kReadableKinds);
}

} // namespace

std::string DescribeLoadRefusal(const char* path, int formatId, const char* decoderText)
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return format("The file cannot be opened: %s.", std::generic_category().message(errno).c_str());
    unsigned char head[kImageKindBytes];
    // A file shorter than the buffer is fine: the count read goes along, so only real bytes are
    // examined.
    const size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    if (got == 0)
        return "The file is empty.";
    const ImageKind kind = ImageKindOfBytes(head, got);
    const char* expected = ImageKindName(formatId);
    // Tested before size and damage, because a wrong name explains the failure better than
    // whatever the wrong decoder reported. A negative id marks a kind that is recognised but not
    // readable.
    if (kind.name && kind.formatId != formatId) {
        if (kind.formatId < 0)
            return unreadable(kind.name);
        return format("It is %s %s file, not %s.", article(kind.name), kind.name, expected);
    }
    // This is the refusal left by the load that just failed, so another load in between would
    // spoil the answer.
    const image_limits::SizeRefusal size = image_limits::LastRefusal();
    if (size.refused && size.byMemory)
        return format("The picture is too large for the memory free: %" PRId64 " x %" PRId64
                      " pixels need %s, and %s are free.",
            size.width, size.height, megabytes(size.bytesNeeded).c_str(), megabytes(size.bytesFree).c_str());
    if (size.refused)
        return format("The picture is too large: %" PRId64 " x %" PRId64 " pixels, more than the %" PRIu64
                      " pixels a picture may have.",
            size.width, size.height, image_limits::maxPixels());
    // Only formats that have a signature can be doubted for lacking one; the others go on to the
    // damage sentences.
    if (!kind.name && ImageKindHasSignature(formatId))
        return format("It is not %s %s file, or it is damaged.", article(expected), expected);
    if (decoderText && *decoderText)
        return format("The file is damaged (%s).", decoderText);
    return "The file is damaged.";
}

std::string DescribeRefusedExtension(const std::string& extension)
{
    if (extension.empty())
        return format("Its name has no extension (such as .jpg) to tell what kind of picture it holds; "
                      "this program reads %s files.",
            kReadableKinds);
    // Known but unreadable kinds are named first; an extension unknown here gets the general
    // sentence below.
    if (const char* kind = UnreadableKindOfExtension(extension.c_str()))
        return format("%s pictures (.%s) are a kind this program cannot read (it reads %s).", kind,
            extension.c_str(), kReadableKinds);
    return format("Files ending in .%s are not pictures this program reads (it reads %s).", extension.c_str(),
        kReadableKinds);
}
