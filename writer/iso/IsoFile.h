#pragma once
// An ISO file of the layout (CreateIsoImage): written through a staged file that replaces the
// target only when the image is complete; on any failure the target is left as it was.
#include "writer/iso/IsoImage.h"

#include <string>

namespace writer
{

bool writeIsoFile(
    const LayoutNode& root, const IsoSettings& settings, const std::string& target, IsoFailure* failure);

} // namespace writer
