#pragma once
// The data of a layout's local file in an image, read while libisofs writes the image and held
// to the entry's record (LocalSource.h): a file that is no longer the one recorded when its
// reading starts or after its last byte was read (size, identity, modification and change
// times), that reads short or long, or whose path names another file by then fails the image. The failure is
// kept in the image's SourceWatch before any block after it leaves the generator.
#include "writer/iso/IsoImage.h"
#include "writer/iso/IsoLibrary.h"
#include "writer/layout/LayoutNode.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace writer
{

// The first local file of one image that failed; written by the generator's thread, read by
// the image's reader.
class SourceWatch
{
public:
    void fail(IsoFailure failure);
    bool failed() const { return failed_; }
    IsoFailure failure() const;

private:
    mutable std::mutex mutex_;
    IsoFailure failure_;
    std::atomic<bool> failed_ { false };
};

// A new stream of `file`'s local data, of the size the layout records; (`device`, `inode`)
// identify the local file, so that one file at two paths is stored once. Null on a libisofs
// failure (`status` gets its code).
IsoStream* newSourceStream(
    const LayoutNode& file, uint64_t device, uint64_t inode, std::shared_ptr<SourceWatch> watch, int* status);

} // namespace writer
