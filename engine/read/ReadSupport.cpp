#include "engine/read/ReadSupport.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/encode/SubChannel.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace read_support
{

int writeAll(int fd, const void* data, long bytes, const char* where, int level, const char* diskFullText)
{
    errno = 0;
    const long written = writeFully(fd, data, bytes);
    if (written == bytes)
        return 0;
    if (written < 0)
        logMessage(level, where, "Writing of data failed: %s", std::strerror(errno ? errno : EIO));
    else
        logMessage(level, where, "Writing of data failed: %s", diskFullText);
    return 1;
}

void rawSectorHead(unsigned char* block, long lba, int mode)
{
    block[0] = 0;
    std::memset(block + 1, 0xFF, 10);
    block[11] = 0;
    const long address = lba + 150;
    block[12] = uint8_t(SubChannel::bcd(int(address / 4500)));
    block[13] = uint8_t(SubChannel::bcd(int(address / 75 % 60)));
    block[14] = uint8_t(SubChannel::bcd(int(address % 75)));
    block[15] = uint8_t(mode);
}

const unsigned char* replacementPattern()
{
    // A constant that no drive delivers for a good sector: its EDC and ECC never match, so
    // a later reader of the image sees the sector as damaged, and a person sees the text.
    static const std::array<unsigned char, 2432> pattern = [] {
        std::array<unsigned char, 2432> p {};
        static const char text[] = "UNREADABLE SECTOR - REPLACED WHILE READING THE DISC. ";
        const size_t n = sizeof text - 1;
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = uint8_t(text[i % n]);
        return p;
    }();
    return pattern.data();
}

void replacementSector(unsigned char* block, long lba, int mode, int blockBytes)
{
    rawSectorHead(block, lba, mode);
    int rest = blockBytes - 16;
    if (rest > 2432)
        rest = 2432;
    if (rest > 0)
        std::memcpy(block + 16, replacementPattern(), size_t(rest));
}

} // namespace read_support
