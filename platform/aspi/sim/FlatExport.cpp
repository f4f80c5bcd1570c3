/*
 * Copies the data tracks of a disc into a flat file in which block n sits at n x 2048. One running
 * address goes through all the tracks, so the space between two data tracks is filled before the
 * next one is copied. The staged file is committed only after the last write.
 */
#include "platform/aspi/sim/FlatExport.h"

#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace aspi::sim
{

namespace
{

constexpr int kUserData = 2048;

// Where a block's 2048 bytes of user data start, or -1 when it has none (form 2, mode 0).
int userDataOffset(const uint8_t* block)
{
    // Byte 15 is the mode, after 12 sync and 3 address bytes. Mode 2 has an 8-byte sub-header
    // before its data, hence 24 instead of 16.
    switch (block[15]) {
    case 1:
        return 16;
    case 2:
        return (block[18] & 0x20) ? -1 : 24; // the sub-header's form bit
    default:
        return -1;
    }
}

} // namespace

bool exportFlat(const ImageFile& image, const std::string& path, std::string& error)
{
    const Disc& disc = image.disc();
    int end = 0;
    for (const Track& t : disc.tracks)
        if (t.mode != 0)
            end = std::max(end, t.end);
    if (end == 0) {
        error = "the disc holds no data track";
        return false;
    }
    platform::StagedFile out(path);
    auto failed = [&]() {
        error = "cannot write " + path + ": " + std::strerror(out.error());
        return false;
    };
    if (!out.open())
        return failed();
    std::vector<uint8_t> block(ImageFile::kBlock);
    const std::vector<uint8_t> zeros(kUserData, 0);
    int lba = 0;
    for (const Track& t : disc.tracks) {
        if (t.mode == 0)
            continue;
        // Skipped audio tracks leave lba behind, so this loop covers them too: data ending at 1000
        // with the next start at 2150 gives 1150 zero blocks.
        for (; lba < t.start; ++lba)
            if (!out.write(zeros.data(), kUserData))
                return failed();
        for (; lba < t.end; ++lba) {
            if (!image.read(lba, block.data())) {
                error = "cannot read block " + std::to_string(lba) + " of " + image.path();
                return false;
            }
            const int offset = userDataOffset(block.data());
            if (!out.write(offset < 0 ? zeros.data() : block.data() + offset, kUserData))
                return failed();
        }
    }
    if (!out.commit())
        return failed();
    return true;
}

} // namespace aspi::sim
