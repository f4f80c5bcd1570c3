#pragma once
// A benchmark's output written through to the disc outside the figures, so that no run pays
// for the write-back of the one before.
#include <string>

namespace bench_support
{

// Syncs the file at `path`; a file that cannot be opened is passed over.
void syncFile(const std::string& path);

} // namespace bench_support
