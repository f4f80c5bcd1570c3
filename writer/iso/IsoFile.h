#pragma once
// An ISO file of the layout (CreateIsoImage): written through a staged file that replaces the
// target only when the image is complete; on any failure the target is left as it was.
#include "platform/win/AtomicFile.h"
#include "writer/iso/IsoImage.h"

#include <string>

namespace writer
{

bool writeIsoFile(
    const LayoutNode& root, const IsoSettings& settings, const std::string& target, IsoFailure* failure);

// The same in its two steps: the image generated and written into the staged file, then the
// file synced and put in the target's place. The staged file goes with the object unless it
// was committed.
class IsoFileWriter
{
public:
    explicit IsoFileWriter(std::string target)
        : staged_(std::move(target))
    {
    }

    bool write(const LayoutNode& root, const IsoSettings& settings, IsoFailure* failure);
    bool commit(IsoFailure* failure);

private:
    platform::StagedFile staged_;
};

} // namespace writer
