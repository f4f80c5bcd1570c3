#include "writer/iso/IsoFile.h"

#include "platform/outside/LocalFiles.h"

#include <vector>

namespace writer
{

bool writeIsoFile(
    const LayoutNode& root, const IsoSettings& settings, const std::string& target, IsoFailure* failure)
{
    IsoFailure local;
    IsoFailure& result = failure ? *failure : local;
    auto stream = IsoImageStream::start(root, settings, &result);
    if (!stream)
        return false;
    std::string error;
    auto staged = outside::StagedFile::create(target, &error);
    if (!staged) {
        result = { IsoFailure::Kind::Output, target, error };
        return false;
    }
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
        if (!staged->output().write(buffer.data(), size_t(blocks) * kIsoBlockSize)) {
            const outside::LocalFileOutput& out = staged->output();
            result = { out.noSpace() ? IsoFailure::Kind::NoSpace : IsoFailure::Kind::Output, target,
                out.error() };
            return false;
        }
    }
    if (!staged->commit(&error)) {
        result = { staged->output().noSpace() ? IsoFailure::Kind::NoSpace : IsoFailure::Kind::Output, target,
            error };
        return false;
    }
    return true;
}

} // namespace writer
