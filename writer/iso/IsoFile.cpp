#include "writer/iso/IsoFile.h"

#include "platform/win/AtomicFile.h"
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

bool writeIsoFile(
    const LayoutNode& root, const IsoSettings& settings, const std::string& target, IsoFailure* failure)
{
    IsoFailure local;
    IsoFailure& result = failure ? *failure : local;
    auto stream = IsoImageStream::start(root, settings, &result);
    if (!stream)
        return false;
    platform::StagedFile staged(target);
    if (!staged.open())
        return outputFailed(staged, result);
    constexpr uint32_t kChunk = 256; // 512 KiB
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
    return staged.commit() || outputFailed(staged, result);
}

} // namespace writer
