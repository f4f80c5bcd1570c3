#pragma once
// Reading a small file named by outside data: regular files only (a FIFO or device is never
// waited on or read), at most a given size, in one pass.
#include <cstddef>
#include <string>

struct stat;

namespace platform
{

// 0 with the bytes; otherwise the errno of the failure: ENOENT missing, EINVAL not a
// regular file, EFBIG larger than maxBytes, or the read error. `bytes` is empty then.
// `facts`, when given, receives the opened file's status.
int ReadSmallRegularFile(
    const std::string& path, size_t maxBytes, std::string& bytes, struct stat* facts = nullptr);

} // namespace platform
