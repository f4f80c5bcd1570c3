#pragma once
// The image file of a simulated disc: a description of the disc (two alternating slots, so
// that an interrupted update leaves the previous one readable) followed by the blocks,
// 2352 bytes of main data and 96 bytes of P-W sub-channel each, indexed from the lead-in
// start of the ATIP. Blocks never written read as zeros; blocks of recorded tracks that the
// file does not hold (it was cut short) cannot be read.
//
// Locks (held on the open file, so they end with it): a drive holds the image's writer lock,
// which no second drive gets, and the shared reader lock; a reader (simdisc info, export)
// only the shared one, so it may look at a disc that a program is using.
//
// The file is the disc: a drive asks replaced() before it touches the medium, and a file that
// left its path, or was rewritten by another program, is a disc taken out (detach()).
#include "platform/aspi/sim/Disc.h"

#include <memory>
#include <string>
#include <sys/stat.h>

namespace aspi::sim
{

class ImageFile
{
public:
    static constexpr int kBlock = 2448;
    static constexpr long long kSlotSize = 256 * 1024;
    static constexpr long long kDataOffset = 2 * kSlotSize;

    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // An existing image (null with a reason when it is not one or is in use).
    static std::unique_ptr<ImageFile> open(const std::string& path, std::string& error);
    // An existing image to look at only: writing, saving and erasing fail.
    static std::unique_ptr<ImageFile> openForReading(const std::string& path, std::string& error);
    // A new image holding `disc`; refuses to replace an existing file.
    static std::unique_ptr<ImageFile> create(const std::string& path, const Disc& disc, std::string& error);

    const std::string& path() const { return path_; }
    const Disc& disc() const { return disc_; }
    // Stores a new description.
    bool save(const Disc& disc, std::string& error);

    // Blocks from the ATIP lead-in start to the last possible lead-out + 6750 exist.
    bool inRange(int lba, int count = 1) const;
    // 2448 bytes; false for an address outside the disc, a read error or a recorded block the
    // file lacks.
    bool read(int lba, uint8_t* block) const;
    // The recorded blocks the file lacks, [first, end); false when it holds them all.
    bool missingBlocks(int& first, int& end) const;
    bool write(int lba, int count, const uint8_t* blocks);
    // Drops every block (a full blank).
    bool eraseBlocks();

    // The path no longer names the file this image writes: it was deleted or renamed, another
    // file took its name, or another program changed the file (its size or times moved since
    // this image last wrote it).
    bool replaced() const;
    // Lets go of the file, as of a disc taken out of the drive: its locks end, reads fail, and
    // what is written or stored from now on is lost.
    void detach();

private:
    ImageFile(std::string path, int fd, bool readOnly);
    static std::unique_ptr<ImageFile> openWith(const std::string& path, bool readOnly, std::string& error);
    bool loadDescription(std::string& error);
    bool writeSlot(int slot, const std::string& text, unsigned long long sequence, std::string& error);
    // The block belongs to a recorded track (its pre-gap included).
    bool recorded(int lba) const;
    // Notes the file's identity, size and times after this image changed it.
    void remember();

    std::string path_;
    std::string where_; // the path made absolute
    int fd_;
    bool readOnly_;
    Disc disc_;
    unsigned long long sequence_ = 0;
    int nextSlot_ = 0;
    struct stat known_ {
    };
    bool detached_ = false;
};

} // namespace aspi::sim
