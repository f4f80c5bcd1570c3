#include "writer/iso/IsoFile.h"

#include "platform/win/FileErrors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace writer
{

namespace
{

bool outputFailed(const platform::StagedFile& staged, IsoFailure& result)
{
    int err = staged.error();
    const bool full = err == ENOSPC || err == EFBIG || err == EDQUOT;
    // A file the user protected in the class library's words; others as the system gives them.
    const bool refused = err == EACCES || err == EPERM || err == EROFS;
    result = { full ? IsoFailure::Kind::NoSpace : IsoFailure::Kind::Output, staged.target(),
        refused ? platform::FileErrorText(err, staged.target())
                : staged.target() + ": " + std::strerror(err) };
    return false;
}

} // namespace

bool IsoFileWriter::write(const LayoutNode& root, const IsoSettings& settings, IsoFailure* failure)
{
    IsoFailure local;
    IsoFailure& result = failure ? *failure : local;
    auto stream = IsoImageStream::start(root, settings, &result);
    if (!stream)
        return false;
    platform::StagedFile& staged = staged_;
    if (!staged.open())
        return outputFailed(staged, result);
    // Whole pieces of the fifo, taken straight into the buffer that is written out, which goes
    // to the disc past the page cache: no copy into the cache, no memory taken from it.
    constexpr uint32_t kChunk = IsoImageStream::kChunkBlocks;
    constexpr size_t kBytes = size_t(kChunk) * kIsoBlockSize;
    static_assert(kBytes % platform::StagedFile::kUncachedAlignment == 0);
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        static_cast<uint8_t*>(std::aligned_alloc(platform::StagedFile::kUncachedAlignment, kBytes)),
        &std::free);
    if (!buffer) {
        result = { IsoFailure::Kind::Internal, {}, "out of memory" };
        return false;
    }
    for (;;) {
        int64_t blocks = stream->read(buffer.get(), kChunk);
        if (blocks < 0) {
            result = stream->failure();
            return false;
        }
        if (blocks == 0)
            break;
        if (!staged.writeUncached(buffer.get(), size_t(blocks) * kIsoBlockSize))
            return outputFailed(staged, result);
    }
    return true;
}

bool IsoFileWriter::commit(IsoFailure* failure)
{
    IsoFailure local;
    IsoFailure& result = failure ? *failure : local;
    return staged_.commit() || outputFailed(staged_, result);
}

bool writeIsoFile(
    const LayoutNode& root, const IsoSettings& settings, const std::string& target, IsoFailure* failure)
{
    IsoFileWriter writer(target);
    return writer.write(root, settings, failure) && writer.commit(failure);
}

} // namespace writer
