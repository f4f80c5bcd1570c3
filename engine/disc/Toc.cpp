/*
 * Holds a disc image's table of contents as a doubly linked list of owned track copies, together
 * with the catalog number and CD-TEXT. read hands a sheet to the cue or toc parser by its name,
 * and writeFile renders the text through print before touching the disk. appendTrack is the one
 * place that grows the list; it refreshes numbers and positions through updatePositions, and the
 * lookups depend on those. checkTracks and checkCdTextData report problems without changing
 * anything.
 */
#include "engine/disc/Toc.h"

#include "engine/core/Log.h"
#include "engine/disc/CueFileParser.h"
#include "engine/disc/TocFileParser.h"
#include "engine/disc/TocPaths.h"
#include "platform/win/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

Toc::Toc() = default;

Toc::~Toc()
{
    TocTrackEntry* e = firstEntry_;
    while (e) {
        // The link is read before its entry is deleted.
        TocTrackEntry* next = e->next;
        delete e->track;
        delete e;
        e = next;
    }
}

static bool isCueName(const char* path)
{
    // Only the text from the last dot counts, so "a.cue.bak" is no cue sheet. The cast keeps bytes
    // above 0x7F within what tolower accepts.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || std::strlen(dot) != 4)
        return false;
    const char* cue = ".cue";
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(dot[i])) != cue[i])
            return false;
    return true;
}

Toc* Toc::read(const char* path)
{
    const bool cue = isCueName(path);
    std::FILE* file = (path && *path) ? std::fopen(path, "r") : nullptr;
    if (!file) {
        // fopen was not called for a null or empty path, so errno would say nothing about it.
        int err = (path && *path) ? errno : ENOENT;
        logMessage(logERR, "Toc::read", "Cannot open %s-file '%s' for reading: %s", cue ? "CUE" : "TOC",
            path ? path : "", std::strerror(err));
        return nullptr;
    }
    Toc* toc = cue ? readCueFile(file, path) : readTocFile(file, path);
    std::fclose(file);
    return toc;
}

Toc::WriteResult Toc::writeFile(const char* path, int* error) const
{
    if (!path || !*path) {
        *error = ENOENT;
        return WRITE_CANNOT_OPEN;
    }
    // The whole text is built in memory first, so the file is opened only once there is something
    // complete to write. *error is set on failure only.
    std::ostringstream text;
    print(text, tocFolderOf(path));
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    const std::string s = text.str();
    platform::StagedFile file(path);
    if (!file.open()) {
        *error = file.error();
        return WRITE_CANNOT_OPEN;
    }
    if (!file.write(s.data(), s.size()) || !file.commit()) {
        *error = file.error();
        return WRITE_FAILED;
    }
    return WRITE_OK;
}

int Toc::write(const char* path) const
{
    static const char* const where = "Toc::write";
    int error = 0;
    switch (writeFile(path, &error)) {
    case WRITE_OK:
        return 0;
    case WRITE_CANNOT_OPEN:
        logMessage(
            logERR, where, "Cannot open file \"%s\" for writing: %s", path ? path : "", std::strerror(error));
        break;
    case WRITE_FAILED:
        // path cannot be null here: writeFile answers a null or empty one with WRITE_CANNOT_OPEN.
        logMessage(logERR, where, "Cannot write file \"%s\": %s", path, std::strerror(error));
        break;
    }
    return 1;
}

void Toc::print(std::ostream& out, const std::string& tocFolder) const
{
    out << discTypeName(discType_) << "\n\n";
    if (catalogValid_)
        out << "CATALOG \"" << catalogText() << "\"\n";
    cdText_.print(false, out);
    for (const TocTrackEntry* e = firstEntry_; e; e = e->next) {
        out << "\n// Track " << e->number << "\n";
        e->track->print(out, tocFolder);
        out << "\n";
    }
}

int Toc::appendTrack(const Track* track)
{
    // Block addresses are 32-bit: a disc that would not fit is refused whole.
    if (int64_t(length_.blocks()) + track->length().blocks() > INT32_MAX) {
        logMessage(logERR, "Toc::appendTrack", "Total length of tracks exceeds the largest disc address.");
        return 1;
    }
    // Both limits are tested before anything is allocated or linked, so a refusal leaves the list
    // as it was.
    if (trackCount_ >= kMaxTracks) {
        logMessage(logERR, "Toc::appendTrack", "A disc holds at most %d tracks.", kMaxTracks);
        return 1;
    }
    auto* entry = new TocTrackEntry;
    entry->track = new Track(*track);
    entry->previous = lastEntry_;
    if (lastEntry_)
        lastEntry_->next = entry;
    else
        firstEntry_ = entry;
    lastEntry_ = entry;
    ++trackCount_;
    updatePositions();
    return 0;
}

// Recomputes every entry from the running sum of lengths. For tracks of 1000 and 500 blocks, the
// second with its start at 150, the second entry gets absoluteStart 1000, start 1150 and end 1500.
// end is exclusive and equals the next entry's absoluteStart.
void Toc::updatePositions()
{
    int32_t sum = 0; // appendTrack keeps the total within 32 bits
    int number = 1;
    for (TocTrackEntry* e = firstEntry_; e; e = e->next) {
        e->absoluteStart = MsfTime(sum);
        e->start = MsfTime(sum + e->track->start().blocks());
        sum += e->track->length().blocks();
        e->end = MsfTime(sum);
        e->number = number++;
    }
    length_ = MsfTime(sum);
}

int Toc::checkTracks() const
{
    int result = 0;
    for (const TocTrackEntry* e = firstEntry_; e; e = e->next)
        result |= e->track->check(e->number);
    return result;
}

int Toc::setCatalog(const char* text)
{
    if (!text) {
        catalogValid_ = false;
        return 0;
    }
    if (std::strlen(text) != 13)
        return 1;
    for (int i = 0; i < 13; ++i)
        if (text[i] < '0' || text[i] > '9')
            return 1;
    // Copying waits until all 13 characters have passed, so a bad number leaves the old one
    // intact. Digit values are stored, not characters; catalogText adds '0' back.
    for (int i = 0; i < 13; ++i)
        catalog_[i] = uint8_t(text[i] - '0');
    catalogValid_ = true;
    return 0;
}

std::string Toc::catalogText() const
{
    if (!catalogValid_)
        return {};
    std::string s;
    for (uint8_t d : catalog_)
        s += char('0' + d);
    return s;
}

void Toc::addCdTextItem(int trackNumber, CdTextItem* item)
{
    if (trackNumber == 0) {
        cdText_.add(item);
        return;
    }
    const TocTrackEntry* e = findTrackEntry(trackNumber);
    if (!e) {
        logMessage(logERR, "Toc::addCdTextItem", "Track %d is not available.", trackNumber);
        // The item was handed over with the call, so it is deleted here when no track can take it.
        delete item;
        return;
    }
    e->track->addCdTextItem(item);
}

const CdTextItem* Toc::findCdTextItem(int trackNumber, int block, int packType) const
{
    if (trackNumber == 0)
        return cdText_.find(block, packType);
    const TocTrackEntry* e = findTrackEntry(trackNumber);
    return e ? e->track->cdText().find(block, packType) : nullptr;
}

std::vector<const CdTextSet*> Toc::trackCdTexts() const
{
    std::vector<const CdTextSet*> sets;
    // The set of track t lands at index t - 1.
    for (int t = 1; t <= trackCount_; ++t) {
        const TocTrackEntry* e = findTrackEntry(t);
        sets.push_back(e ? &e->track->cdText() : nullptr);
    }
    return sets;
}

// Each block stands for one language and is in use when its language code is not negative. Every
// check runs, so one call logs all findings; result keeps the worst level, and warnings raise it
// to 1 without lowering a 2.
int Toc::checkCdTextData() const
{
    static const char* const where = "Toc::checkCdTextData";
    int result = 0;
    int inUse = 0;
    int previous = -1;
    for (int b = 0; b < CdTextSet::kBlocks; ++b) {
        if (cdText_.language(b) < 0)
            continue;
        ++inUse;
        // previous starts at -1, so block 0 is the first one accepted. Blocks 0 and 2 in use fail
        // at 2, since 0 + 1 is not 2; block 1 alone fails as not starting at 0.
        if (b != previous + 1) {
            if (previous < 0)
                logMessage(
                    logERR, where, "CD-TEXT: Language number %d: Language numbers must start at 0.", b);
            else
                logMessage(logERR, where,
                    "CD-TEXT: Language number %d: Language numbers are not continuously used.", b);
            result = 2;
        }
        previous = b;
    }

    int withGenre = 0;
    for (int b = 0; b < CdTextSet::kBlocks; ++b)
        if (cdText_.language(b) >= 0 && cdText_.find(b, CdTextItem::GENRE))
            ++withGenre;
    if (withGenre > 0 && withGenre != inUse) {
        logMessage(logWARN, where, "CD-TEXT: %s field not defined for all languages.", "GENRE");
        result = result < 1 ? 1 : result;
    }

    static const int kTextPacks[] = { CdTextItem::TITLE, CdTextItem::PERFORMER, CdTextItem::SONGWRITER,
        CdTextItem::COMPOSER, CdTextItem::ARRANGER, CdTextItem::MESSAGE };
    for (int b = 0; b < CdTextSet::kBlocks; ++b) {
        if (cdText_.language(b) < 0)
            continue;
        for (int pack : kTextPacks) {
            // Counts the disc's own field plus one per track: with 10 tracks a field must occur 0
            // or 11 times. Absence draws a warning for TITLE and PERFORMER only.
            int count = cdText_.find(b, pack) ? 1 : 0;
            for (const TocTrackEntry* e = firstEntry_; e; e = e->next)
                if (e->track->cdText().find(b, pack))
                    ++count;
            const char* name = CdTextItem::packTypeName(true, pack);
            if (count > 0 && count != trackCount_ + 1) {
                logMessage(logERR, where,
                    "CD-TEXT: Language %d: %s field not defined for all tracks or disc.", b, name);
                result = 2;
            } else if (count == 0 && (pack == CdTextItem::TITLE || pack == CdTextItem::PERFORMER)) {
                logMessage(logWARN, where, "CD-TEXT: Language %d: %s field is not defined.", b, name);
                result = result < 1 ? 1 : result;
            }
        }
        int isrcCount = 0;
        for (const TocTrackEntry* e = firstEntry_; e; e = e->next)
            if (e->track->cdText().find(b, CdTextItem::ISRC))
                ++isrcCount;
        // ISRC is counted on tracks alone, so the full count is trackCount_ without the extra one.
        // A UPC_EAN item on the disc makes the tracks' ISRC items mandatory.
        if ((isrcCount > 0 && isrcCount != trackCount_)
            || (isrcCount == 0 && cdText_.find(b, CdTextItem::UPC_EAN))) {
            logMessage(logERR, where, "CD-TEXT: Language %d: %s field not defined for all tracks.", b,
                CdTextItem::packTypeName(true, CdTextItem::ISRC));
            result = 2;
        }
    }
    return result;
}

// Raw and cooked forms of a mode count together. MODE0 tracks enter no count, so the three sums
// can fall short of trackCount().
void Toc::countTracksByMode(int* audioCount, int* mode1Count, int* mode2Count) const
{
    int audio = 0, mode1 = 0, mode2 = 0;
    for (const TocTrackEntry* e = firstEntry_; e; e = e->next) {
        switch (e->track->mode()) {
        case TrackData::AUDIO:
            ++audio;
            break;
        case TrackData::MODE1:
        case TrackData::MODE1_RAW:
            ++mode1;
            break;
        case TrackData::MODE2:
        case TrackData::MODE2_FORM1:
        case TrackData::MODE2_FORM2:
        case TrackData::MODE2_FORM_MIX:
        case TrackData::MODE2_RAW:
            ++mode2;
            break;
        case TrackData::MODE0:
            break;
        }
    }
    if (audioCount)
        *audioCount = audio;
    if (mode1Count)
        *mode1Count = mode1;
    if (mode2Count)
        *mode2Count = mode2;
}

// Looks at the first piece of the first track, which can differ from the track's own mode; AUDIO
// also stands for an empty disc or track.
TrackData::Mode Toc::firstDataMode() const
{
    if (!firstEntry_ || !firstEntry_->track->firstPiece())
        return TrackData::AUDIO;
    return firstEntry_->track->firstPiece()->mode();
}

TrackData::Mode Toc::lastDataMode() const
{
    if (!lastEntry_ || !lastEntry_->track->lastPiece())
        return TrackData::AUDIO;
    return lastEntry_->track->lastPiece()->mode();
}

// Ends never decrease along the list, so the first end beyond the sample marks its track. A sample
// equal to an end belongs to the next track, and one in a pre-gap to the track that pre-gap opens.
const TocTrackEntry* Toc::findTrackBySample(uint64_t sample) const
{
    for (const TocTrackEntry* e = firstEntry_; e; e = e->next)
        if (uint64_t(e->end.samples()) > sample)
            return e;
    return nullptr;
}

const TocTrackEntry* Toc::findTrackEntry(int number) const
{
    for (const TocTrackEntry* e = firstEntry_; e; e = e->next)
        if (e->number == number)
            return e;
    return nullptr;
}

const char* Toc::discTypeName(int type)
{
    switch (type) {
    case CD_DA:
        return "CD_DA";
    case CD_ROM:
        return "CD_ROM";
    case CD_I:
        return "CD_I";
    case CD_ROM_XA:
        return "CD_ROM_XA";
    default:
        return nullptr;
    }
}
