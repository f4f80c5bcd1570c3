#pragma once
// The ISO 9660 tree of a disc's session read through libisofs, block by block from a reader
// (the recorder on the engine thread), as a detached layout tree whose entries name their path
// in the session, and as a libisofs image that a new session can be built over. The session's
// identity (its start and primary volume descriptor) tells later whether the disc is still the
// one imported.
#include "writer/layout/LayoutNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct Iso_Image;

namespace writer
{

// Reads the 2048 user bytes of block `lba` of the disc; false on a read error.
using BlockReader = std::function<bool(uint32_t lba, uint8_t* block)>;

struct SessionIdentity {
    uint32_t start = 0;
    std::string pvd; // the 2048 bytes at start + 16

    bool operator==(const SessionIdentity&) const = default;
};

// A libisofs image (one reference) released with the object.
class ImportedImage
{
public:
    ImportedImage() = default;
    explicit ImportedImage(Iso_Image* image)
        : image_(image)
    {
    }
    ~ImportedImage();
    ImportedImage(ImportedImage&& other) noexcept
        : image_(other.release())
    {
    }
    ImportedImage& operator=(ImportedImage&& other) noexcept;

    Iso_Image* get() const { return image_; }
    Iso_Image* release();
    explicit operator bool() const { return image_ != nullptr; }

private:
    Iso_Image* image_ = nullptr;
};

struct ImportLimits {
    int maxDepth = 100;
    uint64_t maxEntries = 1000000;
};

struct ImportedSession {
    SessionIdentity identity;
    ImportedImage image;
    // The root folder; entries carry their session path ("/a/b") in `importedFrom`.
    std::unique_ptr<LayoutNode> tree;
    std::string error; // why the import failed
};

// Imports the session starting at `start`. `reader` is called only during this call (and
// during importSession's own image reads); false with `session.error` set when the session
// holds no ISO 9660 tree or the tree is beyond the limits.
bool importSession(
    const BlockReader& reader, uint32_t start, const ImportLimits& limits, ImportedSession* session);

} // namespace writer
