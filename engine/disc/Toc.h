#pragma once
// The table of contents of a disc image: disc-wide data and the ordered list of tracks.
#include "engine/core/CdText.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/Track.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One track of a Toc with its positions counted from the first track's first block.
struct TocTrackEntry {
    int number = 0; // 1 for the first entry
    Track* track = nullptr; // owned by the Toc
    MsfTime absoluteStart; // first block of the track (start of its pre-gap)
    MsfTime start; // where index 1 begins
    MsfTime end; // absoluteStart + the track's length
    TocTrackEntry* next = nullptr;
    TocTrackEntry* previous = nullptr;
};

class Toc
{
public:
    enum Type { CD_DA = 0, CD_ROM = 1, CD_I = 2, CD_ROM_XA = 3 };

    Toc();
    Toc(const Toc&) = delete;
    Toc& operator=(const Toc&) = delete;
    virtual ~Toc();

    // Reads a cue sheet (a name ending in ".cue", any case) or a toc file; null on failure.
    static Toc* read(const char* path);
    // Writes the toc-file text; 0 or 1. The file is replaced only when all of it was written;
    // file names are written so that they read back to the same files.
    int write(const char* path) const;
    // The same without a message: 0, WRITE_CANNOT_OPEN or WRITE_FAILED with the system's
    // error number in `error`.
    enum WriteResult { WRITE_OK = 0, WRITE_CANNOT_OPEN = 1, WRITE_FAILED = 2 };
    WriteResult writeFile(const char* path, int* error) const;
    // File names as a toc file in `tocFolder` names them (as they are when it is empty).
    void print(std::ostream& out, const std::string& tocFolder = {}) const;

    // Track numbers run from 1 to 99.
    static constexpr int kMaxTracks = 99;

    // Stores a copy of the track at the end; the caller keeps its own. 0, or 1 (nothing
    // stored) when the disc would outgrow 32-bit block addresses or 99 tracks.
    int appendTrack(const Track* track);
    // Bitwise OR of Track::check over all tracks.
    int checkTracks() const;

    Type discType() const { return discType_; }
    void setDiscType(Type type) { discType_ = type; }
    int trackCount() const { return trackCount_; }
    MsfTime length() const { return length_; }
    const TocTrackEntry* firstEntry() const { return firstEntry_; }
    const TocTrackEntry* lastEntry() const { return lastEntry_; }

    // 13 decimal digits; null clears. 0 or 1 (nothing changes).
    int setCatalog(const char* text);
    bool catalogValid() const { return catalogValid_; }
    const uint8_t* catalog() const { return catalog_; } // 13 digit values
    std::string catalogText() const; // empty when not set

    const CdTextSet& cdText() const { return cdText_; }
    // Track 0 is the disc. Takes ownership; a missing track logs and discards the item.
    void addCdTextItem(int trackNumber, CdTextItem* item);
    const CdTextItem* findCdTextItem(int trackNumber, int block, int packType) const;
    void setCdTextLanguage(int block, int languageCode) { cdText_.setLanguage(block, languageCode); }
    int cdTextLanguage(int block) const { return cdText_.language(block); }
    // The CD-TEXT of tracks 1 to trackCount(), null for a number without a track (what
    // CdTextEncoder takes beside cdText()).
    std::vector<const CdTextSet*> trackCdTexts() const;
    // 0 good, 1 warnings only, 2 errors.
    int checkCdTextData() const;

    // Each pointer may be null.
    void countTracksByMode(int* audioCount, int* mode1Count, int* mode2Count) const;
    TrackData::Mode firstDataMode() const;
    TrackData::Mode lastDataMode() const;

    // The track holding an absolute sample position, null at or past the end of the disc.
    const TocTrackEntry* findTrackBySample(uint64_t sample) const;
    const TocTrackEntry* findTrackEntry(int number) const;

    static const char* discTypeName(int type);

private:
    Type discType_ = CD_DA;
    int trackCount_ = 0;
    TocTrackEntry* firstEntry_ = nullptr;
    TocTrackEntry* lastEntry_ = nullptr;
    MsfTime length_;
    uint8_t catalog_[13] = {};
    bool catalogValid_ = false;
    CdTextSet cdText_;

    void updatePositions();
};
