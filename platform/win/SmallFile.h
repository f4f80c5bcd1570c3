#pragma once
// Reading a small file named by outside data: regular files only (a FIFO or device is never
// waited on or read), at most a given size, in one pass.
#include <cstddef>
#include <string>

namespace platform
{

// 0 with the bytes; otherwise the errno of the failure: ENOENT missing, EINVAL not a
// regular file, EFBIG larger than maxBytes, or the read error. `bytes` is empty then.
int ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& bytes);

} // namespace platform
