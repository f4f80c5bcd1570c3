#pragma once
// Low-level file descriptors in the C run-time's shape (_open, _read, ...), for the engine's
// readers and writers. Flag values are the run-time's; _open translates them.
#include <cstdint>
#include <cstdio>

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

// Returns a descriptor, or -1 with errno set. `pmode` applies when _O_CREAT creates the file.
int _open(const char* path, int oflag, int pmode = _S_IREAD | _S_IWRITE);
// Bytes transferred, 0 at the end of the file, -1 with errno set. Interrupted calls are retried.
int _read(int fd, void* buffer, unsigned int count);
int _write(int fd, const void* buffer, unsigned int count);
// New position, or -1 with errno set. `origin` is SEEK_SET, SEEK_CUR or SEEK_END.
int64_t _lseeki64(int fd, int64_t offset, int origin);
int _close(int fd);
// Descriptor under a stream (stdin gives 0).
int _fileno(std::FILE* stream);

namespace platform
{

// Opens a file for reading without waiting for a program to open a named pipe's other end;
// a descriptor, or -1 with errno set.
int OpenForReading(const char* path);
// True when reads of the descriptor may wait for another program (pipes, FIFOs, terminals,
// sockets): such reads are made only after WaitReadable said so.
bool IsStream(int fd);
// Waits up to `ms` until a read of the descriptor would not block: 1 ready (data, or the
// writer is gone), 0 not yet, -1 error with errno set. The wait is a Sleep on the platform's
// clock, so a fake clock moves on instead.
int WaitReadable(int fd, unsigned ms);

} // namespace platform
