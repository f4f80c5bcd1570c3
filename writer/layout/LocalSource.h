#pragma once
// A layout file's local source held to what it was when it was added: the same file (device,
// inode), of the same size, with the same modification and change times to the nanosecond.
// A file rewritten in place (`cp` over it, `dd conv=notrunc`) and given its old modification
// time back (`touch -r`) still differs in its change time.
#include "platform/outside/LocalFiles.h"
#include "writer/layout/LayoutNode.h"

namespace writer
{

// The stamp of a look at a local file.
SourceStamp stampOf(const outside::LocalFileFacts& facts);
// Takes the size, times and identity of `facts` as the file's recorded source.
void recordSource(LayoutNode& file, const outside::LocalFileFacts& facts);
// A regular file that is still the source recorded in `file`.
bool sameSource(const LayoutNode& file, const outside::LocalFileFacts& facts);

} // namespace writer
