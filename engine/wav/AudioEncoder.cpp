/*
 * Turns the audio tracks of a toc into WAV files whose folder and file names come from the disc's
 * CD-TEXT. Init has to succeed before Encode: it checks the base folder, makes the disc's folder
 * and leaves basePath_ ending in a slash, and Encode simply appends file names to that. Encode
 * walks the toc, works out a name and a block range for each chosen track and hands them to
 * Track2Wave, which copies the samples. The user's choice and Encode's selection both count audio
 * tracks only, so the number can be passed on unchanged.
 */
#include "engine/wav/AudioEncoder.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/dialogs/EngineDialogs.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kVariousArtists = "Various Artists";
// One block is 588 stereo samples of 4 bytes. This must agree with kSamplesPerBlock, because
// readSamples fills a buffer of this size with that many samples.
constexpr long kBlockBytes = 2352;
constexpr int kSamplesPerBlock = int(MsfTime::kSamplesPerBlock);

// A CD-TEXT text of block 0 for the disc (track 0) or a track, made fit for a name.
std::string cdText(const Toc* toc, int track, int packType)
{
    // A missing text and one that cleaning empties both come out as "", so callers need a single
    // test for "no usable text".
    const CdTextItem* item = toc->findCdTextItem(track, 0, packType);
    return item ? cleanTrackName(item->text()) : std::string();
}

bool isVariousArtists(const std::string& performer)
{
    // Equal lengths are settled first, so the loop can index both texts without running past
    // either.
    if (performer.size() != std::strlen(kVariousArtists))
        return false;
    // tolower is undefined for negative values, hence the cast: bytes above 0x7F would be negative
    // where char is signed.
    for (size_t i = 0; i < performer.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(performer[i])) != std::tolower(kVariousArtists[i]))
            return false;
    return true;
}

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string twoDigits(int n)
{
    // Two digits are a minimum, not a limit: 7 gives "07" and 100 gives "100".
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

bool isAudio(const TocTrackEntry* e)
{
    // Accepts null, so Encode can ask about the entry after the last track.
    return e && e->track && e->track->mode() == TrackData::AUDIO;
}

void put32(uint8_t* p, uint32_t v)
{
    // Lowest byte first, as RIFF files need on any machine: 44100 (0xAC44) is stored as 44 AC 00
    // 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

} // namespace

// One pass with a flag that stays set until the first character is kept. "__AC/DC: Live_1" becomes
// "AC-DC Live 1". Since slashes and backslashes never survive, a cleaned text cannot add a folder
// level to a path.
std::string cleanTrackName(const std::string& text)
{
    std::string out;
    bool atStart = true;
    for (char c : text) {
        if (c == '\0')
            break;
        switch (c) {
        case ' ':
            if (!atStart)
                out += c;
            break;
        case '_':
            if (!atStart)
                out += ' ';
            break;
        case '/':
            out += '-';
            atStart = false;
            break;
        // Dropped characters leave atStart alone, so blanks behind them still count as leading:
        // "?_A" gives "A".
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            break;
        default:
            out += c;
            atStart = false;
            break;
        }
    }
    // Nothing but white space, or nothing but dots ("." and ".." name folders of their own).
    if (out.find_first_not_of(" \t\r\n\v\f") == std::string::npos
        || out.find_first_not_of('.') == std::string::npos)
        return std::string();
    return out;
}

void waveHeader(uint8_t h[44], uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36 more than the data.
    // One block gives 2388 here and 2352 in the data chunk. The sum must fit in 32 bits, which
    // Track2Wave makes sure of beforehand.
    put32(h + 4, dataBytes + 36);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2); // channels
    put32(h + 24, 44100);
    // Bytes per second: 44100 samples of 4 bytes each.
    put32(h + 28, 176400);
    put16(h + 32, 4); // block alignment
    put16(h + 34, 16); // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

AudioEncoder::AudioEncoder(const Toc* toc, const char* basePath)
    : toc_(toc)
{
    if (basePath && *basePath) {
        basePath_ = basePath;
    } else {
        // The error code overload keeps the constructor from throwing when the current folder
        // cannot be determined; "." then stands in for it.
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        basePath_ = ec || cwd.empty() ? "." : cwd.string();
    }
}

std::string AudioEncoder::trackList(const Toc* toc)
{
    std::string list;
    int n = 0;
    // A null toc gives an empty list.
    for (const TocTrackEntry* e = toc ? toc->firstEntry() : nullptr; e; e = e->next) {
        if (!isAudio(e))
            continue;
        // Two numbers are in play: n counts audio tracks, e->number is the position on the disc.
        // If track 1 holds data, the first line shows 1 as the choice and 02 in the name.
        ++n;
        char head[16];
        std::snprintf(head, sizeof head, " %2d : ", n);
        list += head;
        const std::string title = cdText(toc, e->number, CdTextItem::TITLE);
        if (!title.empty()) {
            const std::string performer = cdText(toc, e->number, CdTextItem::PERFORMER);
            list += twoDigits(e->number) + "_" + (performer.empty() ? title : performer + " / " + title);
        } else {
            list += "track_" + twoDigits(e->number);
        }
        list += "\r\n";
    }
    return list;
}

int AudioEncoder::AskWhichTrack(const Toc* toc, HINSTANCE instance, HWND owner)
{
    static const char* const where = "AudioEncoder::AskWhichTrack";
    int audio = 0;
    if (toc)
        toc->countTracksByMode(&audio, nullptr, nullptr);
    if (audio == 0) {
        logMessage(logERR, where, "No Audio-Tracks has been found in this TOC.");
        return -2;
    }
    std::string list;
    // Only running out of memory is turned into a return value here; the list grows with the texts
    // of the disc.
    try {
        list = trackList(toc);
    } catch (const std::bad_alloc&) {
        logMessage(logERR, where, "Memory-allocation error.");
        return -2;
    }
    const int answer = engine_dialogs::chooseTrack(instance, owner, audio, list);
    if (answer == -2)
        logMessage(logERR, where, "The track choice cannot be shown: no dialog host.");
    return answer;
}

int AudioEncoder::Init()
{
    static const char* const where = "AudioEncoder::Init";
    if (!toc_)
        return 1;
    int audio = 0;
    toc_->countTracksByMode(&audio, nullptr, nullptr);
    if (audio == 0) {
        logMessage(logERR, where, "The given TOC doesn't contain AUDIO tracks!");
        return 1;
    }

    // The work is done on a copy, so basePath_ stays as it was when any check below fails.
    std::string base = basePath_;
    // "D:/Music//" becomes "D:/Music". The size test keeps a lone "/" from being emptied.
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    std::error_code ec;
    // The error code is not read: a status that could not be obtained fails one of the two tests
    // that follow.
    const fs::file_status status = fs::status(base, ec);
    if (!fs::exists(status)) {
        logMessage(logERR, where, "Entered basepath doesn't exist : <%s>", base.c_str());
        return 1;
    }
    if (!fs::is_directory(status)) {
        logMessage(logERR, where, "\"%s\" is not a directory.", base.c_str());
        return 1;
    }

    const std::string title = cdText(toc_, 0, CdTextItem::TITLE);
    const std::string performer = cdText(toc_, 0, CdTextItem::PERFORMER);
    // Without a disc title or performer no folder is made, and the files go straight into the base
    // folder.
    if (!title.empty() || !performer.empty()) {
        std::string folder;
        if (title.empty())
            folder = performer;
        else if (performer.empty() || isVariousArtists(performer))
            folder = title;
        else
            folder = performer + "_" + title;
        if (base != "/")
            base += "/";
        base += folder;
        const fs::file_status s = fs::status(base, ec);
        if (!fs::exists(s)) {
            // create_directory makes a single level, which is enough because the parent was
            // checked above and the cleaned name holds no separators.
            if (!fs::create_directory(base, ec) || ec) {
                logMessage(logERR, where, "Unable to create directory : <%s>", base.c_str());
                return 1;
            }
        } else if (!fs::is_directory(s)) {
            logMessage(logERR, where, "\"%s\" is not a directory.", base.c_str());
            return 1;
        }
    }

    logMessage(logDEBUG, where, "Using <%s> as basepath", base.c_str());
    // The slash at the end is what lets Encode append names directly. Run Init once per object: a
    // second call would start from the disc's folder and add the same name below it.
    basePath_ = base == "/" ? base : base + "/";
    return 0;
}

int AudioEncoder::Encode(int dryRun, int selection)
{
    static const char* const where = "AudioEncoder::Encode";
    if (!toc_)
        return 1;
    int n = 0;
    for (const TocTrackEntry* e = toc_->firstEntry(); e; e = e->next) {
        if (!isAudio(e))
            continue;
        ++n;
        // Every value of 0 or less selects all tracks, so a caller must deal with the negative
        // answers of AskWhichTrack before coming here.
        if (selection > 0 && n != selection)
            continue;

        const int t = e->number;
        std::string name = basePath_;
        const std::string title = cdText(toc_, t, CdTextItem::TITLE);
        if (!title.empty()) {
            const std::string performer = cdText(toc_, t, CdTextItem::PERFORMER);
            // A performer of "Various Artists" says nothing about a single track, so the name then
            // carries the title alone. Otherwise track 3 becomes "03_Performer - Title.wav".
            const bool byPerformer = !performer.empty() && !isVariousArtists(performer);
            name += twoDigits(t) + "_" + (byPerformer ? performer + " - " + title : title);
        } else {
            name += "track_" + twoDigits(t);
        }
        name += ".wav";

        // From index 1 up to the next track's index 1 when that track is audio too: the pause
        // before a track belongs to the file of the track before it.
        long start = e->start.blocks();
        // With start 0, end 15000 and a pause of 150 blocks in the next audio track, the count is
        // 15150, or 202 seconds at 75 blocks a second.
        long count = e->end.blocks() - start;
        if (isAudio(e->next))
            count += e->next->track->start().blocks();

        if (!dryRun) {
            // A skipped file (2) lets the loop go on, while cancelling (3) ends it. The caller
            // sees 1 for cancelling and for failure alike, and files finished earlier stay in
            // place.
            const int r = Track2Wave(name.c_str(), start, count);
            if (r == 2) {
                logMessage(logINFO, where, "Skipping track #%d.", t);
            } else if (r == 3) {
                logMessage(logDEBUG, where, "Encoding canceled.");
                return 1;
            } else if (r != 0) {
                logMessage(logERR, where, "Encoding of track %d failed.", t);
                return r;
            }
        }
        if (selection > 0)
            break;
    }
    return 0;
}

int AudioEncoder::Track2Wave(const char* pathText, long start, long count)
{
    static const char* const where = "AudioEncoder::Track2Wave";
    if (!pathText || !*pathText || !toc_)
        return 1;
    const std::string path = pathText;
    const std::string name = fileNamePart(path);

    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing file may set the error code too, yet it is the normal case here, so only other
    // errors stop the export.
    if (ec && status.type() != fs::file_type::not_found) {
        logMessage(logERR, where, "Could not stat <%s> : %s", name.c_str(), ec.message().c_str());
        return 1;
    }
    if (fs::is_directory(status)) {
        logMessage(logERR, where, "<%s> seems to be a directory.", name.c_str());
        return 1;
    }
    if (fs::exists(status)) {
        const std::string question = "<" + path + ">\nDo you want to overwrite this file?";
        // "No" is the default button, so a hasty Enter keeps the file. Any answer other than Yes
        // or Cancel also counts as no.
        const int answer = MessageBox(
            nullptr, question.c_str(), "File Exists", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDCANCEL)
            return 3;
        if (answer != IDYES)
            return 2;
    }

    TocSampleReader reader(toc_);
    if (reader.openData() != 0) {
        logMessage(logERR, where, "Cannot open audio data.");
        return 1;
    }
    // The signs are tested before the casts, since a negative number would turn into a huge
    // unsigned one. This also covers count for the size check below.
    if (start < 0 || count < 0 || reader.seekSample(uint64_t(start) * kSamplesPerBlock) != 0) {
        logMessage(logERR, where, "Cannot seek to start sample of track.");
        return 1;
    }
    // The header's size fields have 32 bits and the RIFF size is 36 larger than the data, so
    // 1826091 blocks is the most that fits. The check also keeps dataBytes from wrapping in the
    // loop.
    if (uint64_t(count) * kBlockBytes > 0xFFFFFFFFull - 36) {
        logMessage(logERR, where, "Cannot write <%s>: the track is too long for a wave-file.", name.c_str());
        return 1;
    }

    // Written beside the target and put in its place only when complete, so that a failure
    // leaves no partial file where an earlier one was.
    platform::StagedFile file(path);
    if (!file.open()) {
        logMessage(
            logERR, where, "Cannot open \"%s\" for writing: %s", path.c_str(), std::strerror(file.error()));
        return 1;
    }
    uint8_t header[44];
    // This first header only reserves the 44 bytes in front of the audio. Its sizes are filled in
    // at the end, when the amount written is known.
    waveHeader(header, 0);
    if (!file.write(header, sizeof header)) {
        logMessage(logERR, where, "Failed to write header for wave-file: %s", std::strerror(file.error()));
        return 1;
    }
    logMessage(logINFO, where, "Starting write of <%s>", name.c_str());

    bool failed = false;
    uint32_t dataBytes = 0;
    // The reader counts short reads separately from its return value. A count that rises during
    // the loop makes the track fail even if the full number of samples came back.
    const int shortReads = reader.shortReads();
    uint8_t block[kBlockBytes];
    for (long i = 0; i < count; ++i) {
        if (reader.readSamples(block, kSamplesPerBlock) != kSamplesPerBlock
            || reader.shortReads() != shortReads) {
            logMessage(logERR, where, "Cannot read audio data.");
            failed = true;
            break;
        }
        // WAV samples are stored low byte first, so the two bytes of each sample are exchanged
        // before writing.
        swapSampleBytes(block, kSamplesPerBlock);
        if (!file.write(block, sizeof block)) {
            logMessage(logERR, where, "Failed to write audio data: %s", std::strerror(file.error()));
            failed = true;
            break;
        }
        dataBytes += uint32_t(sizeof block);
    }

    if (!failed) {
        waveHeader(header, dataBytes);
        // The header has to be corrected before commit, because commit puts the file in its final
        // place.
        if (!file.writeAt(0, header, sizeof header)) {
            logMessage(
                logERR, where, "Failed to write header for wave-file: %s", std::strerror(file.error()));
            failed = true;
        } else if (!file.commit()) {
            logMessage(logERR, where, "Cannot write \"%s\": %s", path.c_str(), std::strerror(file.error()));
            failed = true;
        }
    }
    if (failed) {
        logMessage(logWARN, where, "Finished writing <%s> with errors.", name.c_str());
        return 1;
    }
    // Whole megabytes, rounded down: 3000 blocks are 7056000 bytes and are logged as 6 MB.
    logMessage(logDEBUG, where, "Finished writing <%s>, filesize : %ld MB.", name.c_str(),
        long(dataBytes / 1048576));
    return 0;
}
