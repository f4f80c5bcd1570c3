#include "writer/layout/LocalSource.h"

namespace writer
{

SourceStamp stampOf(const outside::LocalFileFacts& facts)
{
    return SourceStamp { facts.device, facts.inode, facts.modifiedNs, facts.changedNs };
}

void recordSource(LayoutNode& file, const outside::LocalFileFacts& facts)
{
    file.size = facts.size;
    file.modified = facts.modified;
    file.stamp = stampOf(facts);
}

bool sameSource(const LayoutNode& file, const outside::LocalFileFacts& facts)
{
    return facts.kind == outside::LocalKind::Regular && facts.size == file.size
        && stampOf(facts) == file.stamp;
}

} // namespace writer
