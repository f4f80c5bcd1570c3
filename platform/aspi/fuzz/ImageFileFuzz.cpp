// Fuzz target: the image file of a simulated disc, as a drive opens it: the two description
// slots, the choice between them, then block reads, writes and the check for missing blocks at
// addresses near the disc's edges, and a new description saved. The input:
//
//   byte 0       bit 0/1: slot 0/1 gets a well-formed header (magic, sequence, length, crc)
//                before its text, else its text is the whole slot; bits 2-3, 4-5: the
//                sequence numbers of the made headers
//   bytes 1-4    an address (little-endian) read and written besides the edges
//   bytes 5-6    how many whole blocks the file holds after the slots, byte 7 a part block
//   then         the text of slot 0, a NUL, the text of slot 1
//
// A description saved must be the one read when the file is opened again.
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/ImageFile.h"
#include "testing/FuzzSupport.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using aspi::sim::ImageFile;

namespace
{

std::string slotBytes(const std::string& text, bool made, unsigned sequence)
{
    std::string slot = text;
    if (made)
        slot = "CDSUITE SIMULATED DISC 1\nsequence " + std::to_string(sequence) + "\nlength "
            + std::to_string(text.size()) + "\ncrc " +
            [&] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%lx",
                    (unsigned long)aspi::sim::edc(
                        reinterpret_cast<const uint8_t*>(text.data()), text.size()));
                return std::string(hex);
            }()
            + "\n\n" + text;
    slot.resize(std::min<size_t>(slot.size(), size_t(ImageFile::kSlotSize)));
    return slot;
}

bool lay(const char* path, const std::string& slot0, const std::string& slot1, long long length)
{
    const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = pwrite(fd, slot0.data(), slot0.size(), 0) == ssize_t(slot0.size())
        && pwrite(fd, slot1.data(), slot1.size(), ImageFile::kSlotSize) == ssize_t(slot1.size())
        && ftruncate(fd, length) == 0;
    // A few marked blocks, so reads of held blocks return something other than zeros.
    const std::vector<uint8_t> block(ImageFile::kBlock, 0xA5);
    for (long long at = ImageFile::kDataOffset;
         done && at + ImageFile::kBlock <= length && at < ImageFile::kDataOffset + 4 * ImageFile::kBlock;
         at += ImageFile::kBlock)
        done = pwrite(fd, block.data(), block.size(), at) == ssize_t(block.size());
    return close(fd) == 0 && done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const uint8_t flags = data[0];
    int32_t address;
    std::memcpy(&address, data + 1, 4);
    const long long length
        = ImageFile::kDataOffset + (long long)(data[5] | data[6] << 8) * ImageFile::kBlock + data[7] * 9;
    const std::string texts(reinterpret_cast<const char*>(data) + 8, size - 8);
    const size_t nul = texts.find('\0');
    const std::string text0 = texts.substr(0, nul);
    const std::string text1 = nul == std::string::npos ? std::string() : texts.substr(nul + 1);

    // The image is synced at every save: in memory, where that costs nothing.
    static const bool inMemory = [] {
        struct stat st;
        return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && setenv("TMPDIR", "/dev/shm", 1) == 0;
    }();
    (void)inMemory;
    const char* path = InputFile::write(nullptr, 0, ".simcd");
    if (!path
        || !lay(path, slotBytes(text0, flags & 1, (flags >> 2) & 3),
            slotBytes(text1, flags & 2, (flags >> 4) & 3), length))
        return 0;
    std::string error;
    std::unique_ptr<ImageFile> image = ImageFile::open(path, error);
    if (!image) {
        fuzzCheck(!error.empty());
        return 0;
    }
    const aspi::sim::Disc& disc = image->disc();
    std::vector<long long> addresses = { address, disc.atip.leadInStart, disc.atip.leadInStart - 1LL,
        disc.atip.lastLeadOut + 6749LL, disc.atip.lastLeadOut + 6750LL };
    for (const aspi::sim::Track& t : disc.tracks)
        addresses.insert(addresses.end(), { t.pregap, t.start, t.end - 1LL, t.end });
    std::vector<uint8_t> block(ImageFile::kBlock);
    for (long long lba : addresses)
        if (lba >= INT32_MIN && lba <= INT32_MAX)
            image->read(int(lba), block.data());
    int first = 0, end = 0;
    if (image->missingBlocks(first, end))
        fuzzCheck(first < end);
    // A write far past the blocks held only when it stays small: the file is sparse, but a
    // description can put the disc's end terabytes out.
    if (image->inRange(address)
        && ((long long)address - disc.atip.leadInStart) * ImageFile::kBlock < (64LL << 20))
        image->write(address, 1, block.data());

    const aspi::sim::Disc kept = disc;
    if (!image->save(kept, error))
        return 0;
    image.reset();
    std::unique_ptr<ImageFile> again = ImageFile::open(path, error);
    fuzzCheck(again && again->disc().serialize() == kept.serialize());
    return 0;
}
