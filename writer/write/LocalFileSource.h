#pragma once
// A local file (an ISO file the user burns) as the track data of a write, held to what it was
// when the write was accepted: a file rewritten in place or replaced while it is read (its
// content may have changed, `LocalSource.h`, checked when reading starts and after the last
// byte) fails the read, so the disc never takes a mixture of two files.
#include "engine/disc/BlockSource.h"
#include "platform/outside/LocalFiles.h"
#include "writer/layout/LayoutNode.h"

#include <atomic>
#include <memory>
#include <string>

namespace writer
{

class LocalFileSource : public BlockSource
{
public:
    // `seen` is the look at `path` the write was accepted on; `size` bytes are read.
    LocalFileSource(std::string path, const outside::LocalFileFacts& seen);

    int64_t read(uint8_t* buffer, uint64_t bytes) override;
    void cancel() override { cancelled_ = true; }
    // The file's path: the job's failure names it.
    std::string name() const override { return recorded_.localPath; }

private:
    int64_t fail();

    LayoutNode recorded_;
    std::unique_ptr<outside::LocalFileInput> input_;
    uint64_t done_ = 0;
    bool failed_ = false;
    std::atomic<bool> cancelled_ { false };
};

} // namespace writer
