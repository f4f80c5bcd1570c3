#pragma once
// A layout file's local source held to what it was when it was added: the same file (device,
// inode), of the same size and modification time to the nanosecond, with a change time that
// moved only with its attributes (mode, links, owner). A file rewritten in place (`cp` over
// it, `dd conv=notrunc`) and given its old modification time back (`touch -r`) still differs
// in its change time with nothing else to account for it. One check for both burners' files.
#include "platform/outside/LocalFiles.h"
#include "writer/layout/LayoutNode.h"

#include <string>

namespace writer
{

// The stamp of a look at a local file.
SourceStamp stampOf(const outside::LocalFileFacts& facts);
// Takes the size, times and identity of `facts` as the file's recorded source.
void recordSource(LayoutNode& file, const outside::LocalFileFacts& facts);
// Whether `now` may hold other content than the version recorded.
bool contentChanged(const SourceStamp& recorded, const SourceStamp& now);
// A regular file that is still the source recorded in `file` (its attributes may differ).
bool sameSource(const LayoutNode& file, const outside::LocalFileFacts& facts);
// What the person is told of a file whose content changed after it was added.
std::string changedAfterAddedText(const std::string& file);

} // namespace writer
