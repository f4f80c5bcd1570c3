#include "writer/iso/IsoFile.h"

#include "platform/win/FileErrors.h"

#include <cerrno>
#include <cstring>
#include <vector>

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
    // Whole pieces of the fifo, taken straight into the buffer that is written out; writes of
    // this size also keep the page cache's pieces small (larger ones may have the kernel
    // compact memory for them).
    constexpr uint32_t kChunk = IsoImageStream::kChunkBlocks;
    std::vector<uint8_t> buffer(size_t(kChunk) * kIsoBlockSize);
    for (;;) {
        int64_t blocks = stream->read(buffer.data(), kChunk);
        if (blocks < 0) {
            result = stream->failure();
            return false;
        }
        if (blocks == 0)
            break;
        if (!staged.write(buffer.data(), size_t(blocks) * kIsoBlockSize))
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
