/*
 * Records a local file's size, modification time and version stamp in its layout entry, and later
 * holds a fresh look at the file against them.
 */
#include "writer/layout/LocalSource.h"

namespace writer
{

SourceStamp stampOf(const outside::LocalFileFacts& facts)
{
    return facts.version;
}

void recordSource(LayoutNode& file, const outside::LocalFileFacts& facts)
{
    file.size = facts.size;
    file.modified = facts.modified;
    file.stamp = stampOf(facts);
}

bool contentChanged(const SourceStamp& recorded, const SourceStamp& now)
{
    return platform::CompareFileVersions(recorded, now) == platform::FileChange::Content;
}

bool sameSource(const LayoutNode& file, const outside::LocalFileFacts& facts)
{
    // The kind is tested first, so a path that now leads to a folder fails whatever its size or
    // stamp.
    return facts.kind == outside::LocalKind::Regular && facts.size == file.size
        && !contentChanged(file.stamp, stampOf(facts));
}

std::string changedAfterAddedText(const std::string& file)
{
    return file + " changed after it was added; add it again";
}

} // namespace writer
