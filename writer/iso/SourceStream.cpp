/*
 * Feeds a local file to libisofs through a table of callbacks and fails the image once the file no
 * longer matches its record. newSourceStream pairs a malloc'd stream object with a C++ SourceData,
 * which the callbacks reach again through dataOf. Opening compares the file with the record;
 * reading hands out bytes through ReadAhead and compares again at the last one. A failure marks
 * both the stream and the SourceWatch, and from then on open and read return an error for every
 * stream that holds the same watch.
 */
#include "writer/iso/SourceStream.h"

#include "platform/outside/LocalFiles.h"
#include "writer/iso/ReadAhead.h"
#include "writer/layout/LocalSource.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace writer
{

// Only the first failure is kept. failure_ is filled before failed_ turns true, so a thread that
// sees failed() without taking the lock then finds the reason in failure().
void SourceWatch::fail(IsoFailure failure)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_) {
        failure_ = std::move(failure);
        failed_ = true;
    }
}

IsoFailure SourceWatch::failure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

namespace
{

// libisofs's stream object (its member names cannot be spelled in C++).
struct StreamObject {
    // These fields must match the library's own struct in order and type, because pointers are
    // cast between the two.
    IsoStreamIface* iface;
    int refcount;
    void* data;
};

// The filesystem number of our streams' identities.
constexpr unsigned int kSourceFsId = 0x7e55;

struct SourceData {
    // The entry as the layout recorded it: its local path, size, times and identity.
    LayoutNode recorded;
    // Handed to libisofs by sourceId; unchangedAtEnd takes its numbers from the open file instead.
    uint64_t device = 0;
    uint64_t inode = 0;
    std::shared_ptr<SourceWatch> watch;
    std::unique_ptr<outside::LocalFileInput> input;
    ReadAhead ahead;
    uint64_t done = 0;
    bool failed = false;

    const std::string& path() const { return recorded.localPath; }

    int fail(IsoFailure::Kind kind, const std::string& why) { return failSaying(kind, path() + ": " + why); }
    // Closing the input and setting `failed` stops later reads of this stream, and the failed
    // watch keeps it from being opened again.
    int failSaying(IsoFailure::Kind kind, std::string message)
    {
        failed = true;
        input.reset();
        watch->fail({ kind, path(), std::move(message) });
        return int(ISO_FILE_READ_ERROR);
    }

    // After the last byte: the open file is still as recorded and its path still names it.
    bool unchangedAtEnd() const
    {
        // Both looks are needed: the open file can be unchanged while its path has been given to
        // another file, as when a new version is renamed over it.
        const outside::LocalFileFacts now = input->facts();
        const outside::LocalFileFacts named = outside::ExamineLocalPath(path());
        return sameSource(recorded, now) && named.kind == outside::LocalKind::Regular
            && named.device == now.device && named.inode == now.inode;
    }
};

SourceData* dataOf(IsoStream* stream)
{
    return static_cast<SourceData*>(reinterpret_cast<StreamObject*>(stream)->data);
}

int sourceOpen(IsoStream* stream)
{
    SourceData* d = dataOf(stream);
    if (d->watch->failed())
        return int(ISO_FILE_READ_ERROR);
    // A stream can be opened more than once, so each opening starts at byte 0 with nothing left
    // from an earlier reading.
    d->done = 0;
    d->failed = false;
    d->ahead.clear();
    std::string error;
    d->input = outside::LocalFileInput::open(d->path(), &error);
    if (!d->input) {
        d->failed = true;
        d->watch->fail({ IsoFailure::Kind::SourceMissing, d->path(), error });
        return int(ISO_FILE_DOESNT_EXIST);
    }
    const outside::LocalFileFacts facts = d->input->facts();
    if (facts.kind != outside::LocalKind::Regular)
        return d->fail(IsoFailure::Kind::SourceMissing, "no longer a regular file");
    if (!sameSource(d->recorded, facts))
        return d->failSaying(IsoFailure::Kind::SourceRead, changedAfterAddedText(d->path()));
    return ISO_SUCCESS;
}

int sourceClose(IsoStream* stream)
{
    dataOf(stream)->input.reset();
    dataOf(stream)->ahead.clear();
    return ISO_SUCCESS;
}

off_t sourceSize(IsoStream* stream)
{
    return off_t(dataOf(stream)->recorded.size);
}

int sourceRead(IsoStream* stream, void* buffer, size_t count)
{
    SourceData* d = dataOf(stream);
    if (d->failed || !d->input || d->watch->failed())
        return int(ISO_FILE_READ_ERROR);
    const uint64_t size = d->recorded.size;
    // Capped at the recorded size, so a file that grew adds no extra bytes. With size 5000 and
    // done 4096, a request for 2048 becomes 904.
    const uint64_t want = std::min<uint64_t>(count, size - d->done);
    if (want == 0)
        return 0;
    const int64_t got = d->ahead.read(*d->input, buffer, size_t(want), size - d->done);
    if (got < 0)
        return d->fail(IsoFailure::Kind::SourceRead, "cannot be read");
    if (uint64_t(got) < want)
        return d->fail(IsoFailure::Kind::SourceRead, "became shorter while it was read");
    d->done += uint64_t(got);
    // The last bytes go out only when the whole file was the file recorded.
    if (d->done == size && !d->unchangedAtEnd())
        return d->fail(IsoFailure::Kind::SourceRead, "changed while it was read");
    return int(got);
}

int sourceRepeatable(IsoStream*)
{
    // Tells libisofs that closing and opening again gives the same data from the start.
    return 1;
}

void sourceId(IsoStream* stream, unsigned int* fsId, dev_t* device, ino_t* inode)
{
    const SourceData* d = dataOf(stream);
    *fsId = kSourceFsId;
    *device = dev_t(d->device);
    *inode = ino_t(d->inode);
}

void sourceFree(IsoStream* stream)
{
    delete dataOf(stream);
}

int sourceUpdateSize(IsoStream*)
{
    // The recorded size stands: a file of another size is a failure, not a reason to adjust.
    return ISO_SUCCESS;
}

// Version 1 of the interface ends with the update-size callback; the null members after it belong
// to later versions.
IsoStreamIface sourceClass = { 1, { 'u', 's', 'e', 'r' }, sourceOpen, sourceClose, sourceSize, sourceRead,
    sourceRepeatable, sourceId, sourceFree, sourceUpdateSize, nullptr, nullptr, nullptr };

} // namespace

IsoStream* newSourceStream(
    const LayoutNode& file, uint64_t device, uint64_t inode, std::shared_ptr<SourceWatch> watch, int* status)
{
    // libisofs frees the object with free().
    auto* object = static_cast<StreamObject*>(std::malloc(sizeof(StreamObject)));
    if (!object) {
        *status = int(ISO_OUT_OF_MEM);
        return nullptr;
    }
    auto* data = new (std::nothrow) SourceData;
    if (!data) {
        std::free(object);
        *status = int(ISO_OUT_OF_MEM);
        return nullptr;
    }
    // Only what the checks need is copied, so the stream does not depend on the layout's node
    // afterwards.
    data->recorded.localPath = file.localPath;
    data->recorded.size = file.size;
    data->recorded.modified = file.modified;
    data->recorded.stamp = file.stamp;
    data->device = device;
    data->inode = inode;
    data->watch = std::move(watch);
    object->iface = &sourceClass;
    object->refcount = 1;
    object->data = data;
    return reinterpret_cast<IsoStream*>(object);
}

} // namespace writer
