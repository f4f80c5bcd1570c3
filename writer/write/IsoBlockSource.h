#pragma once
// A generated ISO image as the track data of a write: the engine's reader thread reads it.
#include "engine/disc/BlockSource.h"
#include "writer/iso/IsoImage.h"

#include <memory>
#include <mutex>

namespace writer
{

class IsoBlockSource : public BlockSource
{
public:
    explicit IsoBlockSource(std::unique_ptr<IsoImageStream> stream);

    uint32_t blockCount() const { return stream_->blockCount(); }
    int64_t read(uint8_t* buffer, uint64_t bytes) override;
    void cancel() override { stream_->cancel(); }
    std::string name() const override { return "ISO image"; }
    // Why the image failed, once a read failed.
    IsoFailure failure() const;

private:
    std::unique_ptr<IsoImageStream> stream_;
    mutable std::mutex mutex_;
    IsoFailure failure_;
    // A block read for a request that ended inside it.
    uint8_t partial_[kIsoBlockSize];
    uint32_t partialUsed_ = kIsoBlockSize;
};

} // namespace writer
